/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include "patch/patch.h"

using ovk::basic_blocks::params::ParamMetaData;
using quorvel::plenna::Patch;

namespace
{
// Collects the texts of a record's custom labels in their stored order, so a whole label list can
// be compared in one expectation.
std::vector<std::string> labelTexts(const ParamMetaData &md)
{
    std::vector<std::string> r;
    for (const auto &l : md.customLabels)
        r.push_back(l.text);
    return r;
}
} // namespace

// Pins each field of a default-constructed record, the base that every builder below starts from.
TEST(ParamMetaData, DefaultRecord)
{
    ParamMetaData md;
    EXPECT_EQ(md.type, ParamMetaData::FLOAT);
    EXPECT_EQ(md.minVal, 0.f);
    EXPECT_EQ(md.maxVal, 1.f);
    EXPECT_EQ(md.defaultVal, 0.f);
    EXPECT_EQ(md.unitSeparator, " ");
    EXPECT_EQ(md.decimalPlaces, 2);
    EXPECT_EQ(md.extendFactor, 1.f);
    EXPECT_EQ(md.tempoSyncFactor, 1.f);
    EXPECT_EQ(md.flags, 0u);
    EXPECT_EQ(md.displayForm, ParamMetaData::LINEAR);
    EXPECT_TRUE(md.customLabels.empty());
    EXPECT_TRUE(md.valueLabels.empty());
    EXPECT_EQ(md.midiNoteOctaveOffset, ParamMetaData::defaultMidiNoteOctaveOffset);
}

// floatMd and intMd are the starting records that the patch's parameters are built from; the int
// record carries flags 33 where the float one carries 32.
TEST(ParamMetaData, StartingRecords)
{
    EXPECT_EQ(Patch::floatMd().type, ParamMetaData::FLOAT);
    EXPECT_EQ(Patch::floatMd().flags, 32u);
    EXPECT_EQ(Patch::intMd().type, ParamMetaData::INT);
    EXPECT_EQ(Patch::intMd().flags, 33u);
}

// withRange pulls an existing default into the new range (5 becomes 1, -5 becomes 0), while a
// default set after the range is kept as given, even outside it (3 with a range of 0 to 1).
TEST(ParamMetaData, RangeClampsTheDefaultButDefaultIsNotClamped)
{
    EXPECT_EQ(Patch::floatMd().withRange(-60, 70).defaultVal, 0.f);
    EXPECT_EQ(ParamMetaData().withDefault(5).withRange(0, 1).defaultVal, 1.f);
    EXPECT_EQ(ParamMetaData().withDefault(-5).withRange(0, 1).defaultVal, 0.f);
    EXPECT_EQ(ParamMetaData().withRange(0, 1).withDefault(3).defaultVal, 3.f);
}

// Each builder returns a changed copy. asPercent on the source leaves it FLOAT, while
// withValueLabels on the copy turns the copy into an INT with VALUE_LABELS display. The second
// half checks that the copy owns its label containers, so editing one record's labels never
// reaches another's.
TEST(ParamMetaData, BuildersLeaveTheSourceUnchanged)
{
    auto src = Patch::floatMd().asPercent();
    auto copy = src.withName("x").withLabelAtMax("top").withValueLabels({{0, "zero"}});
    EXPECT_TRUE(src.name.empty());
    EXPECT_TRUE(src.customLabels.empty());
    EXPECT_TRUE(src.valueLabels.empty());
    EXPECT_EQ(src.type, ParamMetaData::FLOAT);
    EXPECT_EQ(copy.type, ParamMetaData::INT);
    EXPECT_EQ(copy.displayForm, ParamMetaData::VALUE_LABELS);

    auto independent = copy;
    independent.customLabels[0].text = "changed";
    independent.valueLabels[0] = "changed";
    EXPECT_EQ(copy.customLabels[0].text, "top");
    EXPECT_EQ(copy.valueLabels.at(0), "zero");
}

// asPercent resets the decimal places to 2 even after withDecimalPlaces(5), whereas
// asSemitoneRange keeps the 3 set before it. On the cubic decibel scale the top is 10^(dB/60): 0
// dB gives 1, and 18 dB gives 10^0.3, about 1.9952623.
TEST(ParamMetaData, CompositeBuilders)
{
    auto pct = ParamMetaData().withDecimalPlaces(5).asPercent();
    EXPECT_EQ(pct.minVal, 0.f);
    EXPECT_EQ(pct.maxVal, 1.f);
    EXPECT_EQ(pct.unit, "%");
    EXPECT_EQ(pct.displayA, 100.f);
    EXPECT_EQ(pct.decimalPlaces, 2);

    auto bip = ParamMetaData().asPercentBipolar();
    EXPECT_EQ(bip.minVal, -1.f);
    EXPECT_EQ(bip.maxVal, 1.f);

    auto semi = ParamMetaData().withDecimalPlaces(3).asSemitoneRange(-36, 36);
    EXPECT_EQ(semi.unit, "semitones");
    EXPECT_EQ(semi.decimalPlaces, 3);
    EXPECT_EQ(semi.minVal, -36.f);

    auto db = ParamMetaData().asCubicDecibelUpTo(0);
    EXPECT_EQ(db.maxVal, 1.f);
    EXPECT_EQ(db.defaultVal, 1.f);
    EXPECT_EQ(db.displayForm, ParamMetaData::CUBIC_DECIBEL);
    EXPECT_NEAR(ParamMetaData().asCubicDecibelUpTo(18).maxVal, 1.9952623f, 1e-6);
}

// asPan drops the labels already sitting at its own values (the default and the maximum) and
// appends its C, R and L in that order, so the hand-added "half" ends up first. The centre label
// gets a tolerance of 0.005 and the two ends 0.000001.
TEST(ParamMetaData, LabelsReplaceThoseAtTheSameValueAndKeepCallOrder)
{
    auto src = Patch::floatMd()
                   .asPercentBipolar()
                   .withLabelAtMax("old max")
                   .withLabelAtDefault("old zero");
    src.customLabels.push_back({0.01f, 0.5f, "half"});
    auto pan = src.asPan();
    EXPECT_EQ(labelTexts(pan), (std::vector<std::string>{"half", "C", "R", "L"}));
    EXPECT_FLOAT_EQ(pan.customLabels[1].tolerance, 0.005f);
    EXPECT_FLOAT_EQ(pan.customLabels[2].tolerance, 0.000001f);
    EXPECT_FLOAT_EQ(pan.customLabels[3].tolerance, 0.000001f);
    EXPECT_EQ(pan.decimalPlaces, 0);
}

// asOnOffBool adds the Off and On value labels without touching the flags: 33 stays 33, and a
// default record's 0 stays 0.
TEST(ParamMetaData, OnOffBoolKeepsFlags)
{
    auto fromInt = Patch::intMd().asOnOffBool();
    EXPECT_EQ(fromInt.flags, 33u);
    EXPECT_EQ(fromInt.type, ParamMetaData::INT);
    EXPECT_EQ(fromInt.valueLabels.at(0), "Off");
    EXPECT_EQ(fromInt.valueLabels.at(1), "On");
    EXPECT_EQ(ParamMetaData().asOnOffBool().flags, 0u);
}
