/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <clocale>
#include <locale>
#include <optional>

#include <gtest/gtest.h>

#include "patch/patch.h"

using ovk::basic_blocks::params::ParamMetaData;
using FS = ParamMetaData::FeatureState;
using quorvel::plenna::Patch;

namespace
{
ParamMetaData percent() { return Patch::floatMd().asPercent(); }
ParamMetaData pan() { return Patch::floatMd().asPan(); }
// The same formatting as the filters' cutoff: x semitones is 440 * 2^(x/12) Hz over -60 to 70.
ParamMetaData cutoff()
{
    return Patch::floatMd().withRange(-60, 70).withPowerOfTwoFormatting(440, 1.f / 12, 0, 0, "Hz");
}
// A cubic decibel scale whose top of 0 dB is 1.0, with the default moved to 0, so the default
// shows as "-inf dB".
ParamMetaData feedback() { return Patch::floatMd().asCubicDecibelUpTo(0).withDefault(0); }
// A value-labelled selector over 0 to 3; ValueFromString expects it to refuse both its labels and
// plain numbers.
ParamMetaData mode()
{
    return Patch::intMd().withRange(0, 3).withValueLabels(
        {{0, "Serial"}, {1, "Par"}, {2, "Par / FB 1"}, {3, "Par / FB Each"}});
}
ParamMetaData steps() { return Patch::intMd().withRange(1, 16).withDefault(16); }
// A bipolar percent with labels at its default of 0, at +1 and at -1.
ParamMetaData blendParallel()
{
    return Patch::floatMd()
        .asPercentBipolar()
        .withLabelAtDefault("F1 + F2")
        .withLabelAtMax("F2")
        .withLabelAtMin("F1");
}
// MIDI note display on an INT from 0 to 127: 60 shows as C4, 69 as A4 and 0 as C-1.
ParamMetaData midi()
{
    auto md = Patch::intMd().withRange(0, 127);
    md.displayForm = ParamMetaData::MIDI_NOTE;
    return md;
}
ParamMetaData exponential()
{
    // exp(0 + ln(1000) x) ms: 0 is 1 ms, 1 is 1000 ms, shown in s from 100 ms up.
    auto md = Patch::floatMd();
    md.displayForm = ParamMetaData::EXPONENTIAL;
    md.displayA = 0;
    md.displayB = std::log(1000.f);
    md.displayC = 0;
    md.displayD = 1;
    md.unit = "ms";
    md.alternateUnit = "s";
    // With these settings, values from 100 ms up are shown in the alternate unit times its factor:
    // x = 1 is 1000 ms, shown as "1.00 s", while x = 0 stays "1.00 ms".
    md.alternateUnitMode = 2;
    md.alternateUnitThreshold = 100;
    md.alternateUnitFactor = 0.001;
    return md;
}
// A logarithmic display over 0.001 to 100. The cases show base-10 steps: 100 is "2.00 dec", 0 is
// "-inf", and typed "1" reads back as 10.
ParamMetaData logarithmic()
{
    auto md = Patch::floatMd().withRange(0.001f, 100);
    md.displayForm = ParamMetaData::LOGARITHMIC;
    md.displayA = 1;
    md.displayB = 10;
    md.displayC = 0;
    md.unit = "dec";
    return md;
}
// The cutoff record switched to kHz from 1000 Hz: 24 semitones is 440 * 4 = 1760 Hz, shown as
// "1.76 kHz", while 0 (440 Hz) stays in Hz.
ParamMetaData hertzWithKilo()
{
    auto md = cutoff();
    md.alternateUnitMode = 2;
    md.alternateUnitThreshold = 1000;
    md.alternateUnitFactor = 0.001;
    md.alternateUnit = "kHz";
    return md;
}
// x is shown as 2^x with the unit "x". With these option bits the cases expect -2 as "1/4.00 x"
// and 1 as "2.00 x", and "3/2" parses to log2(1.5) ≈ 0.585.
ParamMetaData fractionRate()
{
    auto md = Patch::floatMd().withRange(-4, 4).withPowerOfTwoFormatting(1, 1, 0, 0, "x");
    md.optionBits = 2 | 4;
    return md;
}
// The type is set to BOOL again after asPercent, so the record ends up BOOL whatever type
// asPercent leaves. The cases show 0.8 as "Yes", 0.2 as "No" and 0.5 as a percent.
ParamMetaData labelledBool()
{
    return Patch::floatMd()
        .withType(ParamMetaData::BOOL)
        .asPercent()
        .withType(ParamMetaData::BOOL)
        .withLabelAtMax("Yes")
        .withLabelAtMin("No");
}
// Casts any int to DisplayForm so the tests can reach form values that no builder sets, such as 4
// and 8; these yield no text and parse to nothing.
ParamMetaData withForm(ParamMetaData md, int form)
{
    md.displayForm = static_cast<ParamMetaData::DisplayForm>(form);
    return md;
}
// In extended mode the value goes through 2x - 1 before it is shown: 0.75 shows as "50.00 %", and
// parsing "50" in extended mode gives 0.75 back.
ParamMetaData extendedPercent()
{
    auto md = percent();
    md.extendFactor = 2;
    md.extendOffset = -1;
    return md;
}

// One valueToString expectation; a text of nullopt means the record has no text for that value.
struct ShowCase
{
    const char *what;
    ParamMetaData md;
    float x;
    FS fs;
    std::optional<std::string> text;
};

// Each of these sets one of the four flags. By the cases below, they give full precision
// ("50.000000 %"), the extended mapping, tempo-synced note lengths, and text without the unit.
const FS plain{};
const FS precise{true, false, false, false};
const FS extended{false, true, false, false};
const FS synced{false, false, true, false};
const FS bare{false, false, false, true};
} // namespace

// INT values round half away from zero before the label lookup: 3.4 finds label 3, but 3.6 rounds
// to 4, which has no label, so it yields nullopt, as NaN does. A MIDI note below 0 yields an empty
// string rather than nullopt.
TEST(ParamValueText, ValueToString)
{
    const std::vector<ShowCase> cases{
        {"percent", percent(), 0.5f, plain, "50.00 %"},
        {"percent high precision", percent(), 0.5f, precise, "50.000000 %"},
        {"percent without unit", percent(), 0.5f, bare, "50.00"},
        {"percent extended", extendedPercent(), 0.75f, extended, "50.00 %"},
        {"bipolar percent", Patch::floatMd().asPercentBipolar(), -0.25f, plain, "-25.00 %"},
        {"pan left", pan(), -1.f, plain, "L"},
        {"pan right", pan(), 1.f, plain, "R"},
        {"pan near centre", pan(), 0.003f, plain, "C"},
        {"pan half", pan(), 0.5f, plain, "50 %"},
        {"blend at zero", blendParallel(), 0.f, plain, "F1 + F2"},
        {"blend within tolerance", blendParallel(), 0.004f, plain, "F1 + F2"},
        {"blend percent", blendParallel(), 0.5f, plain, "50.00 %"},
        {"cutoff 0", cutoff(), 0.f, plain, "440.00 Hz"},
        {"cutoff min", cutoff(), -60.f, plain, "13.75 Hz"},
        {"cutoff max", cutoff(), 70.f, plain, "25087.71 Hz"},
        {"cutoff without unit", cutoff(), 0.f, bare, "440.00"},
        {"cutoff in kHz", hertzWithKilo(), 24.f, plain, "1.76 kHz"},
        {"cutoff below kHz", hertzWithKilo(), 0.f, plain, "440.00 Hz"},
        {"reciprocal", fractionRate(), -2.f, plain, "1/4.00 x"},
        {"no reciprocal above 1", fractionRate(), 1.f, plain, "2.00 x"},
        {"cubic dB unity", feedback(), 1.f, plain, "0.00 dB"},
        {"cubic dB half", feedback(), 0.5f, plain, "-18.06 dB"},
        {"cubic dB +18", Patch::floatMd().asCubicDecibelUpTo(18), 1.9952623f, plain, "18.00 dB"},
        {"cubic dB zero", feedback(), 0.f, plain, "-inf dB"},
        {"cubic dB negative", feedback(), -0.5f, bare, "-inf dB"},
        {"cubic dB without unit", feedback(), 0.5f, bare, "-18.06"},
        {"mode", mode(), 2.f, plain, "Par / FB 1"},
        {"mode rounds down", mode(), 3.4f, plain, "Par / FB Each"},
        {"mode without label", mode(), 3.6f, plain, std::nullopt},
        {"mode not a number", mode(), NAN, plain, std::nullopt},
        {"steps", steps(), 16.f, plain, "16"},
        {"steps rounds half away", steps(), 2.5f, plain, "3"},
        {"int with unit", Patch::intMd().withLinearFormatting("st", 1, 0), 3.f, plain, "3 st"},
        {"int without unit", Patch::intMd().withLinearFormatting("st", 1, 0), 3.f, bare, "3"},
        {"midi C4", midi(), 60.f, plain, "C4"},
        {"midi A4", midi(), 69.f, plain, "A4"},
        {"midi C-1", midi(), 0.f, plain, "C-1"},
        {"midi negative", midi(), -1.f, plain, ""},
        {"exponential ms", exponential(), 0.f, plain, "1.00 ms"},
        {"exponential s", exponential(), 1.f, plain, "1.00 s"},
        {"logarithmic", logarithmic(), 100.f, plain, "2.00 dec"},
        {"logarithmic zero", logarithmic(), 0.f, plain, "-inf"},
        {"labelled bool high", labelledBool(), 0.8f, plain, "Yes"},
        {"labelled bool low", labelledBool(), 0.2f, plain, "No"},
        {"labelled bool middle", labelledBool(), 0.5f, plain, "50.00 %"},
        {"unused form 4", withForm(percent(), 4), 0.f, plain, std::nullopt},
        {"form above 7", withForm(percent(), 8), 0.f, plain, std::nullopt},
        {"value labels on a float", mode().withType(ParamMetaData::FLOAT), 1.f, plain,
         std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.md.valueToString(c.x, c.fs), c.text) << c.what;
}

TEST(ParamValueText, NoteLengths)
{
    const std::vector<std::pair<float, std::string>> cases{
        {-3.f, "1/16 note"},
        {-2.f, "1/8 note"},
        {-1.415f, "1/8 dotted"},
        {-1.585f, "1/4 triplet"},
        {-1.f, "1/4 note"},
        {0.f, "1/2 note"},
        {0.415f, "whole triplet"},
        {0.585f, "1/2 dotted"},
        {1.f, "whole note"},
        {1.415f, "double whole triplet"},
        {1.585f, "whole dotted"},
        {2.f, "double whole note"},
        {2.415f, "4 whole triplets"},
        {2.585f, "double whole dotted"},
        {3.f, "4 whole notes"},
        {3.585f, "6 whole notes"},
        {4.f, "8 whole notes"},
    };
    auto md = Patch::floatMd().withRange(-10, 10).withLinearFormatting("", 1, 0);
    for (const auto &[y, text] : cases)
        EXPECT_EQ(md.valueToString(y, synced), text) << y;

    // The rate knobs run the other way: a rate of 2 (4 Hz) is an eighth note.
    auto rate = md.withTempoSyncFactor(-1);
    EXPECT_EQ(rate.valueToString(2.f, synced), "1/8 note");

    // Non-finite and far-out values have no note text. At -28 the note is 2^-29 of a whole, the
    // shortest one shown, and -29 gives nothing.
    EXPECT_EQ(md.valueToString(INFINITY, synced), std::nullopt);
    EXPECT_EQ(md.valueToString(NAN, synced), std::nullopt);
    EXPECT_EQ(md.valueToString(1e9f, synced), std::nullopt);
    EXPECT_EQ(md.valueToString(-28.f, synced), "1/536870912 note");
    EXPECT_EQ(md.valueToString(-29.f, synced), std::nullopt);
}

namespace
{
// One valueFromString expectation: the value to get back, or nullopt for a refusal, and the error
// text left behind.
struct ParseCase
{
    const char *what;
    ParamMetaData md;
    const char *text;
    std::optional<float> value;
    /** The error text expected; "untouched" when the caller's text must stay. */
    const char *error;
};
} // namespace

// Float records that refuse a text write "min text < val < max text", built from their own shown
// ends. INT records (steps, MIDI, mode) leave the error as it was. Worked values: feedback -6 dB
// is 10^(-6/60) ≈ 0.7943282, 1000 Hz is 12 * log2(1000/440) ≈ 14.213 semitones, and 1.5 kHz is 12
// * log2(1500/440) ≈ 21.233.
TEST(ParamValueText, ValueFromString)
{
    const std::vector<ParseCase> cases{
        {"percent with unit", percent(), "50 %", 0.5f, "untouched"},
        {"percent bare", percent(), "50", 0.5f, "untouched"},
        {"percent above", percent(), "150", std::nullopt, "0.00 % < val < 100.00 %"},
        {"percent no number", percent(), "abc", std::nullopt, "0.00 % < val < 100.00 %"},
        {"percent nan", percent(), "nan", std::nullopt, "0.00 % < val < 100.00 %"},
        {"percent overflow", percent(), "1e60", std::nullopt, "0.00 % < val < 100.00 %"},
        {"pan label R", pan(), "R", 1.f, "untouched"},
        {"pan label C", pan(), "C", 0.f, "untouched"},
        {"pan number", pan(), "-50", -0.5f, "untouched"},
        {"pan out of range", pan(), "200", std::nullopt, "L < val < R"},
        {"blend label", blendParallel(), "F2", 1.f, "untouched"},
        {"labels are case-sensitive", pan(), "r", std::nullopt, "L < val < R"},
        {"feedback -inf", feedback(), "-inf", 0.f, "untouched"},
        {"feedback -6", feedback(), "-6", 0.7943282f, "untouched"},
        {"feedback above", feedback(), "6", std::nullopt, "-inf dB < val < 0.00 dB"},
        {"mode label", mode(), "Par", std::nullopt, "untouched"},
        {"mode number", mode(), "2", std::nullopt, "untouched"},
        {"steps", steps(), "12", 12.f, "untouched"},
        {"steps with blanks and sign", steps(), "  +7 steps", 7.f, "untouched"},
        {"steps above", steps(), "17", std::nullopt, "untouched"},
        {"steps zero", steps(), "0", std::nullopt, "untouched"},
        {"steps no number", steps(), "abc", std::nullopt, "untouched"},
        {"steps huge", steps(), "99999999999999999999999", std::nullopt, "untouched"},
        {"cutoff 1000", cutoff(), "1000", 14.213095f, "untouched"},
        {"cutoff 1000 Hz", cutoff(), "1000 Hz", 14.213095f, "untouched"},
        {"cutoff zero", cutoff(), "0", std::nullopt, "13.75 Hz < val < 25087.71 Hz"},
        {"cutoff negative", cutoff(), "-5", std::nullopt, "13.75 Hz < val < 25087.71 Hz"},
        {"cutoff kHz", hertzWithKilo(), "1.5 kHz", 21.232645f, "untouched"},
        {"cutoff Hz with kHz option", hertzWithKilo(), "1500 Hz", 21.232645f, "untouched"},
        {"fraction", fractionRate(), "1/4", -2.f, "untouched"},
        {"fraction 3/2", fractionRate(), "3/2", 0.5849625f, "untouched"},
        {"midi c4", midi(), "c4", 60.f, "untouched"},
        {"midi A#3", midi(), "A#3", 58.f, "untouched"},
        {"midi Bb3", midi(), "Bb3", 58.f, "untouched"},
        {"midi H4 reads 0", midi(), "H4", 0.f, "untouched"},
        {"midi number", midi(), "64", 64.f, "untouched"},
        {"midi huge octave", midi(), "C999999999999", std::nullopt, "untouched"},
        {"exponential bare", exponential(), "1", 0.f, "untouched"},
        {"exponential s", exponential(), "1 s", 1.f, "untouched"},
        {"logarithmic -inf", logarithmic(), "-inf", 0.001f, "untouched"},
        {"logarithmic", logarithmic(), "1", 10.f, "untouched"},
        {"bool word", labelledBool(), "On", 1.f, "untouched"},
        {"bool false", labelledBool(), "False", 0.f, "untouched"},
        {"bool label", labelledBool(), "No", 0.f, "untouched"},
        {"bool number", labelledBool(), "25", 0.25f, "untouched"},
        {"unused form 4", withForm(percent(), 4), "5", std::nullopt, "untouched"},
        {"form above 7", withForm(percent(), 8), "5", std::nullopt, "untouched"},
        {"midi form on a float", withForm(percent(), ParamMetaData::MIDI_NOTE), "C4", std::nullopt,
         "untouched"},
    };
    for (const auto &c : cases)
    {
        // The error starts as a sentinel, so each case can tell whether the parser wrote to it at
        // all.
        std::string err = "untouched";
        auto v = c.md.valueFromString(c.text, err);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.what;
        if (v)
        {
            EXPECT_NEAR(*v, *c.value, 1e-5f) << c.what;
        }
        EXPECT_EQ(err, c.error) << c.what;
    }
}

// For every form, texts that read as infinity, NaN or a number beyond float range (1e39, 1e400,
// "1/inf") are refused with the same message a plain non-number gets.
TEST(ParamValueText, NumbersThatAreNoFiniteValueAreRefusedInEveryForm)
{
    const std::vector<std::pair<const char *, ParamMetaData>> kinds{
        {"percent", percent()},
        {"pan, labelled", pan()},
        {"cutoff in Hz", cutoff()},
        {"cutoff with kHz", hertzWithKilo()},
        {"fraction", fractionRate()},
        {"cubic dB", feedback()},
        {"exponential", exponential()},
        {"logarithmic", logarithmic()},
        {"steps, stepped", steps()},
        {"MIDI note", midi()},
        {"labelled switch", labelledBool()},
    };
    const char *texts[]{"inf",   "+INF",    "infinity", " inf", "inf Hz", "inf %",   "nan",
                        "-nan",  "NaN(1)",  "nan %",    "1e400", "-1e400", "1e400 dB", "1e39",
                        "-1e39", "1/inf",   "inf/4",    "1/1e400", "-inf Hz", "-inf %", "-inf  dB"};
    for (const auto &[kind, md] : kinds)
    {
        std::string rangeMessage = "untouched";
        // INT records write no message, so for them the expected text stays "untouched"; the
        // others learn their range message by parsing "no number" first.
        if (md.type != ParamMetaData::INT)
            md.valueFromString("no number", rangeMessage);
        for (const auto *text : texts)
        {
            std::string err = "untouched";
            EXPECT_EQ(md.valueFromString(text, err), std::nullopt) << kind << " '" << text << "'";
            EXPECT_EQ(err, rangeMessage) << kind << " '" << text << "'";
        }
        // "-inf" names the silent end of the scales that show it, and nothing elsewhere.
        std::string err;
        // Only these two forms map a bare "-inf" to minVal: 0 for feedback and 0.001 for the
        // logarithmic record.
        const bool showsSilentEnd = md.displayForm == ParamMetaData::CUBIC_DECIBEL ||
                                    md.displayForm == ParamMetaData::LOGARITHMIC;
        EXPECT_EQ(md.valueFromString("-inf", err),
                  showsSilentEnd ? std::optional<float>(md.minVal) : std::nullopt)
            << kind;
    }
    // The decibel form shows its silent end with its unit, and reads that text back.
    std::string err;
    EXPECT_EQ(feedback().valueFromString("-inf dB", err), 0.f);
    // The round trip through the shown text "-inf dB" gives the bottom of the range again.
    EXPECT_EQ(feedback().valueFromString(*feedback().valueToString(0.f), err), 0.f);
}

TEST(ParamValueText, ExtendedParseMapsBack)
{
    std::string err;
    // Parsing in extended mode runs 2x - 1 backwards: 50 % is 0.5, and (0.5 + 1) / 2 = 0.75.
    auto v = extendedPercent().valueFromString("50", err, extended);
    ASSERT_TRUE(v);
    EXPECT_FLOAT_EQ(*v, 0.75f);
}

namespace
{
/** A numeric facet that writes and expects a decimal comma. */
struct CommaPunct : std::numpunct<char>
{
    // With the two overrides below, this facet writes 1234.5 as "1.234,5": a comma for the point,
    // and dots between groups of three digits.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

/** Sets decimal-comma locales for the C++ streams and, where installed, for C. */
struct DecimalCommaLocale
{
    // std::locale::global returns the locale it replaces, so this one initializer both installs
    // the comma facet and keeps the old locale for the destructor. Being declared first, it runs
    // before oldC is read.
    std::locale oldGlobal{std::locale::global(std::locale(std::locale::classic(), new CommaPunct))};
    // The current C numeric locale name is taken before the constructor body changes it, so the
    // destructor can put it back.
    std::string oldC{std::setlocale(LC_NUMERIC, nullptr)};

    DecimalCommaLocale()
    {
        // setlocale returns null for a locale that is not installed, and the first one that is set
        // stops the loop. If none is installed, C keeps its current numeric locale and only the
        // C++ global locale uses the comma.
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name))
                break;
    }
    // Restores both locales in the reverse order of setting them.
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_NUMERIC, oldC.c_str());
        std::locale::global(oldGlobal);
    }
};
} // namespace

TEST(ParamValueText, DecimalCommaLocaleStillUsesThePoint)
{
    DecimalCommaLocale decimalComma;
    std::string err;
    auto v = cutoff().valueFromString("1234.5", err);
    ASSERT_TRUE(v);
    EXPECT_NEAR(*v, 12.0 * std::log2(1234.5 / 440.0), 1e-4);
    auto comma = percent().valueFromString("12,5", err);
    ASSERT_TRUE(comma);
    EXPECT_FLOAT_EQ(*comma, 0.12f);
    EXPECT_EQ(percent().valueToString(0.125f), "12.50 %");
    EXPECT_EQ(cutoff().valueToString(0.f), "440.00 Hz");
}
