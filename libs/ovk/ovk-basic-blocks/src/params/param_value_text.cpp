/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/basic_blocks/params/param_metadata.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <fmt/format.h>

#include "classic_numbers.h"
#include "note_length.h"

namespace ovk::basic_blocks::params
{
namespace
{
using detail::readClassicFloat;
using detail::readLeadingInteger;

/** Fixed notation with d decimals and a point whatever the locale. */
template <typename T> std::string format(T v, int d)
{
    // A negative d counts as 0; format(12.345, 1) gives "12.3".
    return fmt::format("{:.{}f}", v, std::max(d, 0));
}

/** x rounded half away from zero, or nothing when that is no int. */
std::optional<int> nearestInt(float x)
{
    // Rounding happens in double before the range test, which keeps NaN and values past the int
    // range out; 2.5 gives 3 and -2.5 gives -3.
    double r = std::round(static_cast<double>(x));
    if (!(r >= INT_MIN && r <= INT_MAX))
        return std::nullopt;
    return static_cast<int>(r);
}

std::string midiNoteText(int i, int octaveOffset)
{
    static const std::array<const char *, 12> names{"C",  "C#", "D",  "D#", "E",  "F",
                                                    "F#", "G",  "G#", "A",  "A#", "B"};
    if (i < 0)
        return {};
    // The octave is i / 12 - 1 plus the offset, so 0 gives "C-1". A negative i returns an empty
    // text because % would yield a negative index.
    return fmt::format("{}{}", names[i % 12], i / 12 + octaveOffset - 1);
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}
} // namespace

std::optional<std::string> ParamMetaData::valueToString(float x) const
{
    return valueToString(x, FeatureState{});
}

std::optional<std::string> ParamMetaData::valueToString(float x, const FeatureState &fs) const
{
    const bool showUnit = !fs.withoutUnit;

    // INT values are rounded first, and one that rounds past the int range shows nothing.
    if (type == INT)
    {
        auto i = nearestInt(x);
        if (!i)
            return std::nullopt;
        switch (displayForm)
        {
        case VALUE_LABELS:
        {
            // An integer with no entry, such as 2 for an on/off switch, shows nothing.
            auto it = valueLabels.find(*i);
            if (it == valueLabels.end())
                return std::nullopt;
            return it->second;
        }
        case MIDI_NOTE:
            return midiNoteText(*i, midiNoteOctaveOffset);
        case LINEAR:
            // An INT LINEAR text ignores displayA and displayB; it is the integer itself, as in "3
            // steps".
            if (showUnit && !unit.empty())
                return fmt::format("{}{}{}", *i, unitSeparator, unit);
            return std::to_string(*i);
        default:
            return std::nullopt;
        }
    }

    // A labelled BOOL picks its label by side, not by tolerance: x = 0.7 takes the first label
    // above 0.9. An x of exactly 0.5 matches neither and falls through to the tolerance search.
    if (type == BOOL && !customLabels.empty())
    {
        // Switches with labels show the label of their end of the range.
        for (const auto &l : customLabels)
        {
            if ((x > 0.5f && l.value > 0.9f) || (x < 0.5f && l.value < 0.1f))
                return l.text;
        }
    }

    for (const auto &l : customLabels)
    {
        // The window scales with the range: a label at the maximum of 0..1000 with tolerance
        // 0.000001 covers values within 0.001 of 1000. Labels are tested before the extension and
        // tempo sync, so they match the stored value.
        if (std::fabs(x - l.value) < l.tolerance * (maxVal - minVal))
            return l.text;
    }

    // High precision adds four decimals, so 2 becomes 6.
    const int d = decimalPlaces + (fs.highPrecision ? 4 : 0);
    if (fs.extended)
        x = x * extendFactor + extendOffset;
    // A tempo-synced text ignores displayForm and unit. It gives nothing when noteLengthText does,
    // for example past its length limit.
    if (fs.tempoSynced)
        return detail::noteLengthText(x * tempoSyncFactor);

    auto withUnit = [&](const std::string &number) {
        return showUnit ? number + unitSeparator + unit : number;
    };
    // The alternate number keeps the same decimals: 1500 with factor 0.001 and unit "kHz" shows
    // "1.50 kHz".
    auto alternate = [&](double v) {
        return format(v * alternateUnitFactor, d) + unitSeparator + alternateUnit;
    };
    // Both comparisons are strict, so a value exactly at the threshold keeps the main unit.
    auto useAlternate = [&](double v) {
        return (alternateUnitMode == 1 && v < alternateUnitThreshold) ||
               (alternateUnitMode == 2 && v > alternateUnitThreshold);
    };

    switch (displayForm)
    {
    case LINEAR:
    {
        // For asPercentBipolar, -0.25 gives 100 * -0.25 + 0 = -25, shown as "-25.00 %".
        float v = displayA * x + displayB;
        if (alternateUnitMode == 0)
            return withUnit(format(v, d));
        if (useAlternate(v))
            return alternate(v);
        return format(v, d) + unitSeparator + unit;
    }
    case POWER_OF_TWO:
    {
        float e = displayB * x + displayC;
        // The result is computed in double: with a = 1, b = 1, c = 0 and d = 0, x = -2 gives 0.25.
        double v = displayA * std::exp2(static_cast<double>(e)) + displayD;
        if (alternateUnitMode == 0)
        {
            // With option bit 1, values strictly between 0 and 1 show as a reciprocal: 0.25 with d
            // = 2 shows "1/4.00".
            if ((optionBits & 2) && v > 0 && v < 1)
                return withUnit("1/" + format(1.0 / v, d));
            return withUnit(format(v, d));
        }
        if (useAlternate(v))
            return alternate(v);
        return format(v, d) + unitSeparator + unit;
    }
    case CUBIC_DECIBEL:
    {
        // Zero and below have no logarithm, so they show the silent end, which valueFromString
        // reads back as 0.
        if (x <= 0)
            return "-inf" + unitSeparator + "dB";
        // The cube shapes the curve: x = 0.5 with displayA = 1 gives 20 * log10(0.125) ≈ -18.06
        // dB.
        float g = 20.f * std::log10(x * x * x * displayA);
        auto number = format(g, d);
        return showUnit ? number + unitSeparator + "dB" : number;
    }
    case EXPONENTIAL:
    {
        // For example, a = 0, b = ln 1000, c = 0 and d = 1 map 0..1 onto 1..1000.
        float v = (std::exp(displayA + (displayB - displayA) * x) + displayC) / displayD;
        if ((alternateUnitMode == 1 && v <= alternateUnitThreshold) ||
            (alternateUnitMode == 2 && v >= alternateUnitThreshold))
            return alternate(v);
        return format(v, d) + unitSeparator + unit;
    }
    case LOGARITHMIC:
    {
        // Values at or below 0 show "-inf" with no unit, and that text reads back as minVal.
        if (x <= 0)
            return "-inf";
        // ln(x) / ln(displayB) is the logarithm to base displayB: with a = 1, b = 10 and c = 0, x
        // = 100 shows 2.
        double v = displayA * std::log(x) / std::log(displayB) + displayC;
        return withUnit(format(v, d));
    }
    default:
        return std::nullopt;
    }
}

std::optional<float> ParamMetaData::valueFromString(std::string_view text,
                                                    std::string &errMsg) const
{
    return valueFromString(text, errMsg, FeatureState{});
}

std::optional<float> ParamMetaData::valueFromString(std::string_view text, std::string &errMsg,
                                                    const FeatureState &fs) const
{
    // This refuses NaN and anything beyond FLT_MAX before narrowing. Both ends of the range are
    // inclusive.
    auto inRange = [this](double v) {
        if (!(std::fabs(v) <= FLT_MAX))
            return false;
        auto f = static_cast<float>(v);
        return f >= minVal && f <= maxVal;
    };
    // The message shows the ends in this record's own format with default switches, e.g. "0.00 % <
    // val < 100.00 %" for asPercent. If either end has no text, it falls back to "Invalid input".
    auto fail = [&]() -> std::optional<float> {
        auto lo = valueToString(minVal);
        auto hi = valueToString(maxVal);
        if (lo && hi)
            errMsg = fmt::format("{} < val < {}", *lo, *hi);
        else
            errMsg = "Invalid input";
        return std::nullopt;
    };

    // The silent end of a decibel or logarithmic scale shows as "-inf"; typed back,
    // that text means that end.
    const bool silentEnd =
        (displayForm == CUBIC_DECIBEL && (text == "-inf" || text == "-inf" + unitSeparator + "dB")) ||
        (displayForm == LOGARITHMIC && text == "-inf");
    // Any other number that is no finite value ("inf", "nan", "1e400 Hz") names no
    // value: the formulas would take it to an end of the range, and the integer
    // forms to its first digits ("1e400" steps would be 1). Refused, so that nothing
    // changes, for the host and the editor alike.
    if (!silentEnd && detail::holdsNonFiniteNumber(text))
        return type == INT ? std::nullopt : fail();

    // Only these exact words are taken; any other text, such as "ON", goes on to the labels and
    // the number forms.
    if (type == BOOL)
    {
        if (text == "On" || text == "on" || text == "1" || text == "true" || text == "True")
            return 1.f;
        if (text == "Off" || text == "off" || text == "0" || text == "false" || text == "False")
            return 0.f;
    }

    // Integer texts are never rounded from decimals, and every failure in this branch returns
    // nothing without touching errMsg.
    if (type == INT)
    {
        long long v{0};
        if (displayForm == MIDI_NOTE)
        {
            static constexpr std::array<int, 7> semitoneOf{9, 11, 0, 2, 4, 5, 7}; // A to G
            // The note letter is matched in either case. A text that does not start with A to G is
            // read as a plain note number.
            char first = text.empty() ? '\0' : text[0];
            if (first >= 'a' && first <= 'g')
                first = static_cast<char>(first - 'a' + 'A');
            if (first >= 'A' && first <= 'G')
            {
                // Only a lowercase "b" flattens, so "Cb4" is 59, the B below "C4".
                long long semitone = semitoneOf[first - 'A'];
                size_t pos = 1;
                if (text.size() > 1 && text[1] == '#')
                    semitone += 1, pos = 2;
                else if (text.size() > 1 && text[1] == 'b')
                    semitone -= 1, pos = 2;
                // Missing octave digits read as 0, so "C" alone is 12 with no offset.
                long long octave = readLeadingInteger(text.substr(pos));
                // This inverts midiNoteText: "A#3" is 10 + 12 * (3 + 1) = 58.
                v = semitone + 12 * (octave + midiNoteOctaveOffset + 1);
            }
            else
            {
                v = readLeadingInteger(text);
            }
        }
        else if (displayForm == LINEAR)
        {
            // Only the leading integer counts, so "12.7 steps" reads 12.
            v = readLeadingInteger(text);
        }
        else
        {
            return std::nullopt;
        }
        // long long keeps the octave arithmetic from overflowing before the range test.
        if (!inRange(static_cast<double>(v)))
            return std::nullopt;
        return static_cast<float>(v);
    }

    // A label matches only the whole text and returns its stored value, ahead of any number parse;
    // "C" reads 0 for asPan.
    for (const auto &l : customLabels)
    {
        if (text == l.text)
            return l.value;
    }

    auto accept = [&](double v) -> std::optional<float> {
        if (!inRange(v))
            return fail();
        return static_cast<float>(v);
    };
    // Whether a typed number is meant in the alternate unit: "1.5 kHz" is, and so is
    // "1.5 s" for a unit "ms", but "5 ms" is not taken for seconds.
    auto hasAlternateUnit = [&]() {
        // An empty alternate unit counts as present in any text.
        bool hasAU = alternateUnit.empty() || contains(text, alternateUnit);
        // When the main unit contains the alternate one, as "ms" holds "s", the text must also
        // lack the main unit, so "5 ms" stays in milliseconds.
        if (!contains(unit, alternateUnit))
            return hasAU;
        return hasAU && !contains(text, unit);
    };

    switch (displayForm)
    {
    case LINEAR:
    {
        auto number = readClassicFloat(text);
        if (!number)
            return fail();
        // This inverts displayA * x + displayB: "-25 %" for asPercentBipolar gives (-25 - 0) / 100
        // = -0.25.
        double v = (static_cast<double>(*number) - displayB) / displayA;
        // The factor is divided out after the linear inverse. With displayA = 1 and displayB = 0,
        // "1.5 kHz" at factor 0.001 reads 1500.
        if (alternateUnitMode != 0 && hasAlternateUnit())
            v /= alternateUnitFactor;
        // This undoes the shown extension in reverse order: offset first, then factor.
        if (fs.extended)
            v = (v - extendOffset) / extendFactor;
        return accept(v);
    }
    case POWER_OF_TWO:
    {
        std::optional<float> number;
        // With option bit 2, "3/4" reads 0.75. A zero or unreadable part falls back to the number
        // before the slash, so "3/0" reads 3.
        if ((optionBits & 4) && contains(text, "/"))
        {
            auto slash = text.find('/');
            float num = readClassicFloat(text.substr(0, slash)).value_or(0.f);
            float den = readClassicFloat(text.substr(slash + 1)).value_or(0.f);
            if (num == 0.f || den == 0.f)
                number = readClassicFloat(text);
            else
                number = num / den;
        }
        else if ((optionBits & 2) && contains(text, "1/"))
        {
            // With option bit 1, the text after "1/" is the denominator: "1/4.00" reads 0.25, and
            // a missing denominator reads 1.
            float den = readClassicFloat(text.substr(text.find("1/") + 2)).value_or(0.f);
            number = (den == 0.f) ? 1.f : 1.f / den;
        }
        else
        {
            number = readClassicFloat(text);
        }
        if (!number)
            return fail();
        double n = *number;
        if (alternateUnitMode != 0 && hasAlternateUnit())
            n /= alternateUnitFactor;
        // Negative numbers are refused with the range message before the logarithm is taken.
        if (n < 0)
            return fail();
        // This inverts displayA * 2^(displayB * x + displayC) + displayD: with a = 1, b = 1, c = 0
        // and d = 0, 0.25 gives log2(0.25) = -2.
        return accept((std::log2((n - displayD) / displayA) - displayC) / displayB);
    }
    case CUBIC_DECIBEL:
    {
        // The "-inf" text maps to 0, which is the value valueToString shows that way.
        if (silentEnd)
            return 0.f;
        auto number = readClassicFloat(text);
        if (!number)
            return fail();
        // This inverts 20 * log10(x^3 * displayA): "-18.06" with displayA = 1 gives
        // cbrt(10^-0.903) ≈ 0.5.
        return accept(std::cbrt(std::pow(10.0, *number / 20.0) / displayA));
    }
    case EXPONENTIAL:
    {
        auto number = readClassicFloat(text);
        if (!number)
            return fail();
        double n = *number;
        // Here an empty alternate unit or its presence in the text is enough, and a zero factor
        // skips the division.
        if (alternateUnitMode != 0 && (alternateUnit.empty() || contains(text, alternateUnit)) &&
            alternateUnitFactor != 0)
            n /= alternateUnitFactor;
        double w = n * displayD - displayC;
        // The floor of 1e-8 keeps the logarithm finite when w is zero or negative.
        return accept((std::log(std::max(w, 0.00000001)) - displayA) / (displayB - displayA));
    }
    case LOGARITHMIC:
    {
        // The "-inf" text reads as minVal without a range check.
        if (silentEnd)
            return minVal;
        auto number = readClassicFloat(text);
        if (!number)
            return fail();
        // This inverts displayA * ln(x) / ln(displayB) + displayC: "2" with a = 1, b = 10 and c =
        // 0 gives 10^2 = 100.
        return accept(std::exp(std::log(static_cast<double>(displayB)) * (*number - displayC) /
                               displayA));
    }
    default:
        // VALUE_LABELS and MIDI_NOTE on a non-INT record, and unknown forms, parse no number here.
        // Without a matching label they return nothing and leave errMsg alone.
        return std::nullopt;
    }
}
} // namespace ovk::basic_blocks::params
