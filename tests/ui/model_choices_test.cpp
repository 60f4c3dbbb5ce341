/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ovk/filtersplusplus/filter_payload.h"
#include "ui/filter-model-choices.h"

using namespace quorvel::plenna::ui::model_choices;
namespace fpp = ovk::filtersplusplus;
using fpp::DriveMode;
using fpp::Passband;
using fpp::Slope;

// jogWrap steps current by delta modulo count: 14 + 1 of 15 gives 0 and 0 - 1 gives 14; a current
// of -1 lands on 0 going forward and on count - 1 going back, and a count of 0 yields 0.
TEST(ModelChoices, JogWrapsAtBothEndsAndFromOutsideTheList)
{
    struct Case
    {
        int current, delta, count, expected;
    };
    const Case cases[] = {
        {14, 1, 15, 0},  // Sample & Hold forward gives None
        {0, -1, 15, 14}, // None backward gives Sample & Hold
        {3, 1, 15, 4},  {5, -1, 15, 4},
        {-1, 1, 6, 0},   // a configuration not in the list jogs forward to the first
        {-1, -1, 6, 5},  // and backward to the last
        {0, 1, 1, 0},   {0, -1, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jogWrap(c.current, c.delta, c.count), c.expected)
            << c.current << " " << c.delta << " of " << c.count;
}

TEST(ModelChoices, ModelPositionsFollowTheMenuOrder)
{
    EXPECT_EQ(modelPosition(fpp::FilterModel::None), 0);
    EXPECT_EQ(modelPosition(fpp::FilterModel::Obxd2Pole), 3);
    EXPECT_EQ(modelPosition(fpp::FilterModel::CytomicSvf), 11);
    EXPECT_EQ(modelPosition(fpp::FilterModel::SampleAndHold), 14);
    // A value outside the enum has no menu position and no name; firstConfiguration then returns
    // the default ModelConfig, as it does for None.
    EXPECT_EQ(modelPosition((fpp::FilterModel)77), -1);
    EXPECT_EQ(fpp::toString((fpp::FilterModel)77), "MODEL_ERROR");
    EXPECT_EQ(firstConfiguration(fpp::FilterModel::None), fpp::ModelConfig{});
    EXPECT_EQ(firstConfiguration((fpp::FilterModel)77), fpp::ModelConfig{});
}

TEST(ModelChoices, MorphIsOfferedOnlyWhereTheModelUsesIt)
{
    struct Case
    {
        fpp::FilterModel model;
        fpp::ModelConfig config;
        bool enabled;
    };
    // The same morph-using settings hold per model here: Cytomic SVF's two shelves and bell, K35's
    // continuous drive, OB-Xd 4-pole's morph slope and the comb's three variable-mix slopes.
    const Case cases[] = {
        {fpp::FilterModel::CytomicSvf, {Passband::LowShelf}, true},
        {fpp::FilterModel::CytomicSvf, {Passband::Bell}, true},
        {fpp::FilterModel::CytomicSvf, {Passband::HighShelf}, true},
        {fpp::FilterModel::CytomicSvf, {Passband::LowPass}, false},
        {fpp::FilterModel::K35, {Passband::LowPass, Slope::Unsupported, DriveMode::K35Continuous}, true},
        {fpp::FilterModel::K35, {Passband::LowPass, Slope::Unsupported, DriveMode::K35Heavy}, false},
        {fpp::FilterModel::Obxd4Pole, {Passband::LowPass, Slope::Morph}, true},
        {fpp::FilterModel::Obxd4Pole, {Passband::LowPass, Slope::Slope24}, false},
        {fpp::FilterModel::Comb, {Passband::Unsupported, Slope::CombNegativeVariableMix}, true},
        {fpp::FilterModel::Comb, {Passband::Unsupported, Slope::CombPositiveVariableMix}, true},
        {fpp::FilterModel::Comb, {Passband::Unsupported, Slope::CombBipolarVariableMix}, true},
        {fpp::FilterModel::Comb, {Passband::Unsupported, Slope::CombPositiveMix50}, false},
        // The same part values on another model mean nothing.
        {fpp::FilterModel::KestroClassic, {Passband::Bell, Slope::Morph, DriveMode::K35Continuous}, false},
        {fpp::FilterModel::None, {}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(morphKnobEnabled(c.model, c.config), c.enabled) << fpp::toString(c.model) << " "
                                                                  << c.config.toString();
}

TEST(ModelChoices, StructuredChoiceTakesAnExactMatchElseTheLongestAgreeingPrefix)
{
    const auto kc = fpp::FilterModel::KestroClassic;
    // Every case starts from Kestro Classic low-pass 12 dB clean and changes one part.
    const fpp::ModelConfig lp12(Passband::LowPass, Slope::Slope12, DriveMode::Clean);
    struct Case
    {
        Part part;
        int32_t value;
        fpp::ModelConfig expected;
    };
    // Traced for the drive case: LowPass, Slope12, NotchMild is not in the table, so the first
    // entry agreeing on LowPass and Slope12 is taken and its drive, Standard, replaces the choice.
    const Case cases[] = {
        // Exact matches.
        {PassbandPart, (int32_t)Passband::HighPass, {Passband::HighPass, Slope::Slope12, DriveMode::Clean}},
        {SlopePart, (int32_t)Slope::Slope24, {Passband::LowPass, Slope::Slope24, DriveMode::Clean}},
        // Notch has no Clean drive: the first notch 12 dB in the table's own order.
        {PassbandPart, (int32_t)Passband::Notch, {Passband::Notch, Slope::Slope12, DriveMode::Standard}},
        // Low-pass has no notch drive: the first low-pass 12 dB.
        {DrivePart, (int32_t)DriveMode::NotchMild, {Passband::LowPass, Slope::Slope12, DriveMode::Standard}},
        // All-pass has no slope at all: the passband alone decides.
        {PassbandPart, (int32_t)Passband::AllPass, {Passband::AllPass}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolveStructuredChoice(kc, lp12, c.part, c.value), c.expected)
            << partTitles[c.part] << " " << c.value;

    // None has no configurations, so any choice resolves to the default ModelConfig.
    EXPECT_EQ(resolveStructuredChoice(fpp::FilterModel::None, {}, PassbandPart, 4), fpp::ModelConfig{});
}

// Exhaustive over every model, configuration, part and offered value: a choice must never produce
// a configuration outside the model's sorted list, and one flagged available must keep the chosen
// value in that part.
TEST(ModelChoices, EveryStructuredChoiceOfEveryModelLandsOnARealConfiguration)
{
    for (auto model : modelOrder)
    {
        auto all = sortedConfigurations(model);
        for (const auto &current : all)
            for (int part = 0; part < 4; ++part)
                for (auto [value, available] : partChoices(model, current, (Part)part))
                {
                    auto got = resolveStructuredChoice(model, current, (Part)part, value);
                    ASSERT_NE(std::find(all.begin(), all.end(), got), all.end())
                        << fpp::toString(model) << " " << current.toString() << " part " << part << " = " << value;
                    if (available)
                    {
                        EXPECT_EQ(partValue(got, (Part)part), value)
                            << "an available choice is what the button then shows";
                    }
                }
    }
}

// partChoices returns sorted value/flag pairs; the flag marks values that exist together with the
// current configuration's earlier parts.
TEST(ModelChoices, PartChoicesFlagWhatGoesWithTheEarlierParts)
{
    const fpp::ModelConfig notch(Passband::Notch, Slope::Slope12, DriveMode::Standard);
    auto drives = partChoices(fpp::FilterModel::KestroClassic, notch, DrivePart);
    auto flagOf = [&](DriveMode d) {
        auto it = std::find_if(drives.begin(), drives.end(), [d](auto &p) { return p.first == (int32_t)d; });
        return it == drives.end() ? -1 : (int)it->second;
    };
    EXPECT_EQ(flagOf(DriveMode::Standard), 1);
    EXPECT_EQ(flagOf(DriveMode::NotchMild), 1);
    EXPECT_EQ(flagOf(DriveMode::Clean), 0) << "listed, but not with a notch";
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));

    auto bands = partChoices(fpp::FilterModel::KestroClassic, notch, PassbandPart);
    EXPECT_EQ(bands.size(), 5u);
    // Passband comes first, so nothing earlier restricts it: all five passbands are flagged, and
    // none has value 0.
    EXPECT_TRUE(std::all_of(bands.begin(), bands.end(), [](auto &p) { return p.second && p.first != 0; }));
}

// fourHideVisibility gives one flag per part button, in Part order; a button shows only when its
// part offers something to choose.
TEST(ModelChoices, HideUnusedShowsOnlyButtonsWithAChoice)
{
    struct Case
    {
        fpp::FilterModel model;
        fpp::ModelConfig config;
        std::array<bool, 4> shown;
    };
    const Case cases[] = {
        {fpp::FilterModel::None, {}, {false, false, false, false}},
        // K35 has no slope; its drive modes all go with either passband.
        {fpp::FilterModel::K35, {Passband::LowPass, Slope::Unsupported, DriveMode::K35Mild}, {true, false, true, false}},
        // Kestro Classic's all-pass offers no slope and no drive.
        {fpp::FilterModel::KestroClassic, {Passband::AllPass}, {true, false, false, false}},
        {fpp::FilterModel::KestroClassic, {Passband::LowPass, Slope::Slope12, DriveMode::Clean}, {true, true, true, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fourHideVisibility(c.model, c.config), c.shown) << fpp::toString(c.model) << " "
                                                                  << c.config.toString();
}

// A separator goes before an entry whose passband differs from the previous entry's when either
// passband holds several entries: HighPass follows two low-passes (true), BandPass follows one
// HighPass (false), Notch opens a group of two (true).
TEST(ModelChoices, SingleListSeparatesPassbandsThatHoldSeveralEntries)
{
    using C = fpp::ModelConfig;
    const std::vector<C> list{C(Passband::LowPass, Slope::Slope12), C(Passband::LowPass, Slope::Slope24),
                              C(Passband::HighPass), C(Passband::BandPass), C(Passband::Notch, Slope::Slope12),
                              C(Passband::Notch, Slope::Slope24)};
    const bool expected[] = {false, false, true, false, true, false};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(separatorBefore(list, i), expected[i]) << i;
}
