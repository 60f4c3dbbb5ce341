/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/basic_blocks/params/param_metadata.h"

#include <algorithm>
#include <cmath>

namespace ovk::basic_blocks::params
{
// It starts at 0, so MIDI_NOTE texts use octave = note / 12 - 1 unless it is set before records
// are built.
int32_t ParamMetaData::defaultMidiNoteOctaveOffset{0};

// Each builder copies *this, changes only the copy and returns it by value. Parameters taken by
// value are moved into the copy.
ParamMetaData ParamMetaData::withType(Type t) const
{
    auto r = *this;
    r.type = t;
    return r;
}

ParamMetaData ParamMetaData::withName(std::string n) const
{
    auto r = *this;
    r.name = std::move(n);
    return r;
}

ParamMetaData ParamMetaData::withGroupName(std::string g) const
{
    auto r = *this;
    r.groupName = std::move(g);
    return r;
}

ParamMetaData ParamMetaData::withID(uint32_t i) const
{
    auto r = *this;
    r.id = i;
    return r;
}

ParamMetaData ParamMetaData::withFlags(uint32_t f) const
{
    auto r = *this;
    r.flags = f;
    return r;
}

// A default outside the new range is moved to the nearer end: with default 5, withRange(0, 1)
// leaves it at 1.
ParamMetaData ParamMetaData::withRange(float mn, float mx) const
{
    auto r = *this;
    r.minVal = mn;
    r.maxVal = mx;
    if (r.defaultVal < mn)
        r.defaultVal = mn;
    else if (r.defaultVal > mx)
        r.defaultVal = mx;
    return r;
}

// Because no clamp happens here, withDefault after withRange can leave the default outside the
// range.
ParamMetaData ParamMetaData::withDefault(float d) const
{
    auto r = *this;
    r.defaultVal = d;
    return r;
}

ParamMetaData ParamMetaData::withDecimalPlaces(int d) const
{
    auto r = *this;
    r.decimalPlaces = d;
    return r;
}

ParamMetaData ParamMetaData::withTempoSync() const
{
    auto r = *this;
    r.tempoSyncable = true;
    return r;
}

ParamMetaData ParamMetaData::withTempoSyncFactor(float f) const
{
    auto r = *this;
    r.tempoSyncFactor = f;
    return r;
}

// Only the form, the unit and two coefficients change; displayC and displayD keep what an earlier
// builder set.
ParamMetaData ParamMetaData::withLinearFormatting(std::string u, float a, float b) const
{
    auto r = *this;
    r.displayForm = LINEAR;
    r.unit = std::move(u);
    r.displayA = a;
    r.displayB = b;
    return r;
}

ParamMetaData ParamMetaData::withPowerOfTwoFormatting(float a, float b, float c, float d,
                                                      std::string u) const
{
    auto r = *this;
    r.displayForm = POWER_OF_TWO;
    r.displayA = a;
    r.displayB = b;
    r.displayC = c;
    r.displayD = d;
    r.unit = std::move(u);
    return r;
}

ParamMetaData ParamMetaData::withCubicDecibelFormatting(float a) const
{
    auto r = *this;
    r.displayForm = CUBIC_DECIBEL;
    r.displayA = a;
    return r;
}

// The type is forced to INT because valueToString reads VALUE_LABELS only on its integer path.
ParamMetaData ParamMetaData::withValueLabels(std::unordered_map<int32_t, std::string> labels) const
{
    auto r = *this;
    r.valueLabels = std::move(labels);
    r.displayForm = VALUE_LABELS;
    r.type = INT;
    return r;
}

ParamMetaData ParamMetaData::withLabelAt(float v, float tolerance, std::string text) const
{
    auto r = *this;
    // Values are compared exactly, so a label at 0.5 replaces one at 0.5 but not one at 0.5001.
    // The new label goes last and is therefore searched last.
    std::erase_if(r.customLabels, [v](const CustomLabel &l) { return l.value == v; });
    r.customLabels.push_back({tolerance, v, std::move(text)});
    return r;
}

ParamMetaData ParamMetaData::withLabelAtDefault(std::string text) const
{
    // It takes the default at the time of the call, so a withDefault later in a chain does not
    // move the label.
    return withLabelAt(defaultVal, 0.005f, std::move(text));
}

ParamMetaData ParamMetaData::withLabelAtMax(std::string text) const
{
    return withLabelAt(maxVal, 0.000001f, std::move(text));
}

ParamMetaData ParamMetaData::withLabelAtMin(std::string text) const
{
    return withLabelAt(minVal, 0.000001f, std::move(text));
}

// Order matters here: withRange(0, 1) clamps the old default first, and withDefault then sets 0.
ParamMetaData ParamMetaData::asPercent() const
{
    return withType(FLOAT)
        .withRange(0.f, 1.f)
        .withDefault(0.f)
        .withLinearFormatting("%", 100.f, 0.f)
        .withDecimalPlaces(2);
}

ParamMetaData ParamMetaData::asPercentBipolar() const
{
    // The default stays 0, which lies inside -1..1.
    return asPercent().withRange(-1.f, 1.f);
}

ParamMetaData ParamMetaData::asSemitoneRange(float lo, float hi) const
{
    return withType(FLOAT).withRange(lo, hi).withDefault(0.f).withLinearFormatting("semitones", 1.f,
                                                                                   0.f);
}

// With dB = 12 the maximum is 10^0.2 ≈ 1.585, whose cube 10^0.6 reads 20 * log10 = 12 dB.
ParamMetaData ParamMetaData::asCubicDecibelUpTo(float dB) const
{
    // The maximum is the level whose cube reads dB decibels.
    auto mx = static_cast<float>(std::pow(10.0, dB / 60.0));
    // A default of 1 shows as 0 dB, since 20 * log10(1 * 1) = 0.
    return withType(FLOAT).withRange(0.f, mx).withDefault(1.f).withCubicDecibelFormatting(1.f);
}

ParamMetaData ParamMetaData::asPan() const
{
    // The labels come after the default is reset to 0, so "C" covers |x| < 0.005 * 2 = 0.01.
    return asPercentBipolar()
        .withDefault(0.f)
        .withDecimalPlaces(0)
        .withLabelAtDefault("C")
        .withLabelAtMax("R")
        .withLabelAtMin("L");
}

ParamMetaData ParamMetaData::asOnOffBool() const
{
    // withRange runs before withValueLabels makes the type INT. valueToString then rounds 0.4 to 0
    // and shows "Off".
    return withRange(0.f, 1.f).withValueLabels({{0, "Off"}, {1, "On"}});
}
} // namespace ovk::basic_blocks::params
