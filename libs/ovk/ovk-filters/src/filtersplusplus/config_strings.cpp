/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filtersplusplus/filter_config_enums.h"

#include <utility>

namespace ovk::filtersplusplus
{
namespace
{
// Linear scan of a pair table. If a value appears twice, the first entry wins; if it is absent,
// the caller's error text is returned.
template <typename E, size_t N>
std::string lookup(E value, const std::pair<E, const char *> (&texts)[N], const char *error)
{
    for (const auto &[v, t] : texts)
        if (v == value)
            return t;
    return error;
}
} // namespace

// Any FilterModel not listed here, such as an out-of-range cast, yields "MODEL_ERROR".
std::string toString(const FilterModel &m)
{
    static constexpr std::pair<FilterModel, const char *> texts[] = {
        {FilterModel::None, "None"},
        {FilterModel::KestroClassic, "Kestro Classic"},
        {FilterModel::KestroLadder, "Kestro Ladder"},
        {FilterModel::CytomicSvf, "Fast SVF"},
        {FilterModel::K35, "K35"},
        {FilterModel::DiodeLadder, "Diode Ladder"},
        {FilterModel::Obxd4Pole, "OB-Xd 4-pole"},
        {FilterModel::Obxd2Pole, "OB-Xd 2-pole"},
        {FilterModel::ObxdXpander, "OB-Xd Xpander"},
        {FilterModel::VintageLadder, "Vintage Ladder"},
        {FilterModel::CutoffWarp, "Cutoff Warp"},
        {FilterModel::ResonanceWarp, "Resonance Warp"},
        {FilterModel::TriPole, "Tri-pole"},
        {FilterModel::Comb, "Comb"},
        {FilterModel::SampleAndHold, "Sample & Hold"},
    };
    return lookup(m, texts, "MODEL_ERROR");
}

// Passband display names; unlisted values give "PASSTYPE_ERROR".
std::string toString(const Passband &p)
{
    static constexpr std::pair<Passband, const char *> texts[] = {
        {Passband::Unsupported, "UNSUPPORTED"},
        {Passband::LowPass, "Lowpass"},
        {Passband::HighPass, "Highpass"},
        {Passband::BandPass, "Bandpass"},
        {Passband::Notch, "Notch"},
        {Passband::Peak, "Peak"},
        {Passband::AllPass, "Allpass"},
        {Passband::LowLowLow, "Low/Low/Low"},
        {Passband::LowHighLow, "Low/High/Low"},
        {Passband::HighLowHigh, "High/Low/High"},
        {Passband::HighHighHigh, "High/High/High"},
        {Passband::LowShelf, "Low Shelf"},
        {Passband::Bell, "Bell"},
        {Passband::HighShelf, "High Shelf"},
        {Passband::Phaser, "Phaser"},
        {Passband::NotchLowPass, "Notch+LP"},
        {Passband::PhaserLowPass, "Phaser+LP"},
    };
    return lookup(p, texts, "PASSTYPE_ERROR");
}

// Slope display names, including the comb feedback and mix variants; unlisted values give
// "SLOPELEVELS_ERROR".
std::string toString(const Slope &s)
{
    static constexpr std::pair<Slope, const char *> texts[] = {
        {Slope::Unsupported, "UNSUPPORTED"},
        {Slope::Slope6, "6 dB"},
        {Slope::Slope6And12, "6 dB/12 dB"},
        {Slope::Slope6And18, "6 dB/18 dB"},
        {Slope::Slope12, "12 dB"},
        {Slope::Slope12And6, "12 dB/6 dB"},
        {Slope::Slope18, "18 dB"},
        {Slope::Slope18And6, "18 dB/6 dB"},
        {Slope::Slope24, "24 dB"},
        {Slope::Morph, "Morph"},
        {Slope::CombNegativeVariableMix, "Negative Feedback, Variable Mix"},
        {Slope::CombNegativeMix100, "Negative Feedback, Mix 100%"},
        {Slope::CombNegativeMix50, "Negative Feedback, Mix 50%"},
        // The misspelling is the text users have always seen.
        {Slope::CombPositiveMix50, "Postive Feedback, Mix 50%"},
        {Slope::CombPositiveMix100, "Positive Feedback, Mix 100%"},
        {Slope::CombPositiveVariableMix, "Positive Feedback, Variable Mix"},
        {Slope::CombBipolarVariableMix, "Bipolar, Variable Mix"},
    };
    return lookup(s, texts, "SLOPELEVELS_ERROR");
}

// Texts are not unique: NotchMild and K35Mild both show "Mild", and K35None shows "None" like
// FilterModel::None. A text therefore cannot be mapped back to a single value.
std::string toString(const DriveMode &d)
{
    static constexpr std::pair<DriveMode, const char *> texts[] = {
        {DriveMode::Unsupported, "UNSUPPORTED"},
        {DriveMode::Standard, "Standard"},
        {DriveMode::Clean, "Clean"},
        {DriveMode::Driven, "Driven"},
        {DriveMode::NotchMild, "Mild"},
        {DriveMode::K35None, "None"},
        {DriveMode::K35Mild, "Mild"},
        {DriveMode::K35Moderate, "Moderate"},
        {DriveMode::K35Heavy, "Heavy"},
        {DriveMode::K35Extreme, "Extreme"},
        {DriveMode::K35Continuous, "Continuous"},
        {DriveMode::Tanh, "tanh"},
        {DriveMode::SoftClip, "Soft Clip"},
        {DriveMode::Ojd, "OJD"},
        {DriveMode::Pushed, "Pushed"},
    };
    return lookup(d, texts, "DRIVETYPES_ERROR");
}

// Sub-model display names; unlisted values give "SUBMODEL_ERROR".
std::string toString(const FilterSubModel &m)
{
    static constexpr std::pair<FilterSubModel, const char *> texts[] = {
        {FilterSubModel::Unsupported, "UNSUPPORTED"},
        {FilterSubModel::Legacy24, "24 dB (Legacy)"},
        {FilterSubModel::RungeKutta, "Runge-Kutta"},
        {FilterSubModel::RungeKuttaCompensated, "Runge-Kutta Compensated"},
        {FilterSubModel::Huovilainen, "Huovilainen"},
        {FilterSubModel::HuovilainenCompensated, "Huovilainen Compensated"},
        {FilterSubModel::First, "First"},
        {FilterSubModel::Second, "Second"},
        {FilterSubModel::Third, "Third"},
        {FilterSubModel::OneStage, "1 Stage"},
        {FilterSubModel::TwoStage, "2 Stage"},
        {FilterSubModel::ThreeStage, "3 Stage"},
        {FilterSubModel::FourStage, "4 Stage"},
    };
    return lookup(m, texts, "SUBMODEL_ERROR");
}

// Joins the texts of the passband, slope, drive and sub-model fields in that fixed order, skipping
// any field whose integer value is 0. If all four are 0, the result is empty.
std::string ModelConfig::toString() const
{
    std::string result;
    // Adds a space only before a second or later text, so there is never a leading or trailing
    // space. If only pt and dt are non-zero, the result is pt's text, one space, then dt's text.
    auto add = [&result](int32_t value, std::string text) {
        if (value == 0)
            return;
        if (!result.empty())
            result += ' ';
        result += text;
    };
    // Each field is passed both as an integer, for the zero test, and as its own toString text.
    add((int32_t)pt, filtersplusplus::toString(pt));
    add((int32_t)st, filtersplusplus::toString(st));
    add((int32_t)dt, filtersplusplus::toString(dt));
    add((int32_t)mt, filtersplusplus::toString(mt));
    return result;
}
} // namespace ovk::filtersplusplus
