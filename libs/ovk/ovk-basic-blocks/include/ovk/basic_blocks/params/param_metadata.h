/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ovk::basic_blocks::params
{
/**
 * The description of one parameter: identity, CLAP flags, value type, range and
 * default, and everything needed to turn a value into display text and back.
 *
 * A plain value type. Descriptions are written as chains of const builders, each
 * returning a modified copy and leaving its source alone. Values are always in the
 * parameter's natural units, never normalised.
 *
 * Const operations keep no state, so any thread may call them on a record that no
 * thread is changing.
 */
struct ParamMetaData
{
    enum Type : int32_t
    {
        FLOAT = 0,
        INT = 1,
        BOOL = 2
    };

    /** How a value x is shown; 4 and numbers above 7 show nothing and parse nothing. */
    enum DisplayForm : int32_t
    {
        /** displayA * x + displayB, then the unit. */
        LINEAR = 0,
        /** displayA * 2^(displayB * x + displayC) + displayD, then the unit. */
        POWER_OF_TWO = 1,
        /** 20 * log10(x^3 * displayA) "dB". */
        CUBIC_DECIBEL = 2,
        /** (exp(displayA + (displayB - displayA) * x) + displayC) / displayD, then the unit. */
        EXPONENTIAL = 3,
        /** The text valueLabels holds for the integer value. */
        VALUE_LABELS = 5,
        /** Note name and octave of the integer value (60 is "C4"). */
        MIDI_NOTE = 6,
        /** displayA * ln(x) / ln(displayB) + displayC, then the unit. */
        LOGARITHMIC = 7
    };

    /** A text shown instead of the number when |x - value| < tolerance * (maxVal - minVal). */
    struct CustomLabel
    {
        /** A fraction of the range. */
        float tolerance{0.f};
        float value{0.f};
        std::string text;
    };

    /** The caller's switches for value texts; all off for host queries. */
    struct FeatureState
    {
        /** Four more decimal places in continuous texts. */
        bool highPrecision{false};
        /** Show x * extendFactor + extendOffset; the linear parse maps back. */
        bool extended{false};
        /** Show a continuous value as a note length. */
        bool tempoSynced{false};
        /** The number alone, where the display form honours it. */
        bool withoutUnit{false};
    };

    /** Copied into every record's midiNoteOctaveOffset at construction. */
    static int32_t defaultMidiNoteOctaveOffset;

    Type type{FLOAT};
    /** The display name, also the host's parameter name. */
    std::string name;
    /** The group: the host's module path and the first key of the host order. */
    std::string groupName;
    /** Key in patch texts, host automation and messages. */
    uint32_t id{0};
    /** CLAP parameter flags, handed to the host unchanged (32 automatable, 1 stepped). */
    uint32_t flags{0};
    float minVal{0.f};
    float maxVal{1.f};
    float defaultVal{0.f};
    /** Descriptive only: the caller decides whether a text is tempo-synced. */
    bool tempoSyncable{false};
    /** Multiplier applied to the value before a note-length text is built. */
    float tempoSyncFactor{1.f};
    /** 0: bipolar when minVal == -maxVal; 3: bipolar; anything else: not bipolar. */
    int32_t polarity{0};
    /** POWER_OF_TWO only: bit 1 shows 0 < v < 1 as "1/" and the reciprocal; bit 2 parses "n/d". */
    uint64_t optionBits{0};
    DisplayForm displayForm{LINEAR};
    std::string unit;
    /** Placed between the number and the unit. */
    std::string unitSeparator{" "};
    /** Searched in order; the first matching label wins. */
    std::vector<CustomLabel> customLabels;
    std::unordered_map<int32_t, std::string> valueLabels;
    /** Digits after the decimal point. */
    int32_t decimalPlaces{2};
    /** Added to the octave number of MIDI_NOTE texts. */
    int32_t midiNoteOctaveOffset{defaultMidiNoteOctaveOffset};
    float displayA{0.f};
    float displayB{0.f};
    float displayC{0.f};
    float displayD{0.f};
    /** Scale applied when the caller asks for the extended range. */
    float extendFactor{1.f};
    float extendOffset{0.f};
    /** 0: none; 1: alternate unit below the threshold; 2: above it. */
    int32_t alternateUnitMode{0};
    /** In shown units. */
    double alternateUnitThreshold{0.0};
    /** Multiplier from the shown value to the number written with the alternate unit. */
    double alternateUnitFactor{0.0};
    std::string alternateUnit;

    ParamMetaData withType(Type t) const;
    ParamMetaData withName(std::string n) const;
    ParamMetaData withGroupName(std::string g) const;
    ParamMetaData withID(uint32_t i) const;
    ParamMetaData withFlags(uint32_t f) const;
    /** Sets the range and clamps the default into it. */
    ParamMetaData withRange(float mn, float mx) const;
    /** Sets the default as given, without clamping. */
    ParamMetaData withDefault(float d) const;
    ParamMetaData withDecimalPlaces(int d) const;
    ParamMetaData withTempoSync() const;
    ParamMetaData withTempoSyncFactor(float f) const;
    ParamMetaData withLinearFormatting(std::string u, float a, float b) const;
    ParamMetaData withPowerOfTwoFormatting(float a, float b, float c, float d, std::string u) const;
    ParamMetaData withCubicDecibelFormatting(float a) const;
    /** Replaces the labels; the record becomes INT with the VALUE_LABELS form. */
    ParamMetaData withValueLabels(std::unordered_map<int32_t, std::string> labels) const;
    /** A label at the default, tolerance 0.005; replaces a label at that exact value. */
    ParamMetaData withLabelAtDefault(std::string text) const;
    /** A label at the maximum, tolerance 0.000001; replaces a label at that exact value. */
    ParamMetaData withLabelAtMax(std::string text) const;
    /** A label at the minimum, tolerance 0.000001; replaces a label at that exact value. */
    ParamMetaData withLabelAtMin(std::string text) const;

    /** FLOAT 0..1, default 0, "%" with two decimals (0.5 shows "50.00 %"). */
    ParamMetaData asPercent() const;
    /** As asPercent over -1..1. */
    ParamMetaData asPercentBipolar() const;
    /** FLOAT lo..hi, default 0, "semitones". */
    ParamMetaData asSemitoneRange(float lo, float hi) const;
    /** FLOAT 0 to the level whose cube is dB decibels, default 1, cubic decibels. */
    ParamMetaData asCubicDecibelUpTo(float dB) const;
    /** Bipolar percent without decimals, labelled "C", "R" and "L". */
    ParamMetaData asPan() const;
    /** Range 0..1 with the labels "Off" and "On" (INT, VALUE_LABELS); flags unchanged. */
    ParamMetaData asOnOffBool() const;

    /** The display text of x, or nothing when this form cannot show it. Never throws. */
    std::optional<std::string> valueToString(float x, const FeatureState &fs) const;
    std::optional<std::string> valueToString(float x) const;

    /**
     * The value a typed text stands for, or nothing. Numbers are read in the classic
     * locale whatever the process locale. A text holding a number that is no finite
     * value ("inf", "nan", "1e400", with or without a unit) gives nothing, in every
     * form; only the "-inf" that the decibel and logarithmic forms show for their
     * silent end reads back, as that end. On the continuous paths a text without a
     * usable number or a value out of range writes the range message into errMsg;
     * every other failure leaves errMsg as passed. Never throws.
     */
    std::optional<float> valueFromString(std::string_view text, std::string &errMsg,
                                         const FeatureState &fs) const;
    std::optional<float> valueFromString(std::string_view text, std::string &errMsg) const;

  private:
    ParamMetaData withLabelAt(float v, float tolerance, std::string text) const;
};
} // namespace ovk::basic_blocks::params
