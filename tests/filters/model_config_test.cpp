/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include "ovk/filters/kernel_selection.h"
#include "ovk/filtersplusplus/filter_payload.h"
#include "ovk/filtersplusplus/models.h"

using namespace ovk::filtersplusplus;
using ovk::filters::FilterType;

TEST(ModelConfig, OrdersLexicographicallyOnTheFourParts)
{
    // Slope12 sorts before Slope24 when the passbands tie, so the comparison moves on to the next
    // part only on a tie.
    ModelConfig a(Passband::LowPass, Slope::Slope24), b(Passband::LowPass, Slope::Slope12);
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < b);
    // A default config equals one built from Passband::Unsupported alone.
    EXPECT_EQ(ModelConfig(), ModelConfig(Passband::Unsupported));
}

TEST(ModelConfig, HashPacksThePartsInto32Bits)
{
    ModelConfig c(Passband::HighPass, Slope::Slope12, DriveMode::Clean, FilterSubModel::FourStage);
    // The expected value places the four parts, in constructor order, at bit offsets 0, 7, 18 and
    // 25. 99 << 25 still fits below 2^32.
    uint32_t expected = 8u | (18u << 7) | (18u << 18) | (99u << 25);
    EXPECT_EQ(ModelConfigHash{}(c), (size_t)expected);
}

TEST(ModelConfig, TextJoinsTheNonZeroParts)
{
    struct Case
    {
        ModelConfig config;
        std::string text;
    } cases[] = {
        {ModelConfig(), ""},
        {ModelConfig(Passband::AllPass), "Allpass"},
        {ModelConfig(Passband::LowPass, Slope::Slope24, DriveMode::Driven), "Lowpass 24 dB Driven"},
        {ModelConfig(Passband::LowPass, Slope::Slope24, DriveMode::Unsupported, FilterSubModel::Legacy24),
         "Lowpass 24 dB 24 dB (Legacy)"},
        {ModelConfig(Passband::Unsupported, Slope::CombPositiveMix50), "Postive Feedback, Mix 50%"},
        {ModelConfig((Passband)5, (Slope)1, (DriveMode)2, (FilterSubModel)3),
         "PASSTYPE_ERROR SLOPELEVELS_ERROR DRIVETYPES_ERROR SUBMODEL_ERROR"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.config.toString(), c.text);
}

TEST(ModelConfig, PartTextsAndErrorTexts)
{
    // Different drive values can share a text, as NotchMild and K35Mild both do, and model 7 falls
    // back to "MODEL_ERROR".
    EXPECT_EQ(toString(DriveMode::NotchMild), "Mild");
    EXPECT_EQ(toString(DriveMode::K35Mild), "Mild");
    EXPECT_EQ(toString(DriveMode::K35None), "None");
    EXPECT_EQ(toString(Passband::Unsupported), "UNSUPPORTED");
    EXPECT_EQ(toString(FilterModel::CytomicSvf), "Fast SVF");
    EXPECT_EQ(toString(FilterModel::SampleAndHold), "Sample & Hold");
    EXPECT_EQ(toString((FilterModel)7), "MODEL_ERROR");
}

namespace
{
// These 14 models are the ones the table tests walk through. FilterModel::None is left out because
// it has no table.
const FilterModel allModels[] = {FilterModel::KestroClassic, FilterModel::KestroLadder, FilterModel::CytomicSvf,
                                 FilterModel::K35,           FilterModel::DiodeLadder,  FilterModel::Obxd4Pole,
                                 FilterModel::Obxd2Pole,     FilterModel::ObxdXpander,  FilterModel::VintageLadder,
                                 FilterModel::CutoffWarp,    FilterModel::ResonanceWarp, FilterModel::TriPole,
                                 FilterModel::Comb,          FilterModel::SampleAndHold};

FilterTypeAndSubType lookup(FilterModel m, ModelConfig c)
{
    // modelConfigurations is dereferenced without a check, so it is only called for models that
    // have a table.
    const auto &table = *modelConfigurations(m);
    auto it = table.find(c);
    // A missing key gives {FilterType::None, -1}, which lets the cases below expect a miss.
    return it == table.end() ? FilterTypeAndSubType{FilterType::None, -1} : it->second;
}
} // namespace

TEST(ModelTables, SizesAddUpTo205)
{
    // 23 + 4 + 9 + 12 + 4 + 6 + 8 + 15 + 4 + 60 + 40 + 12 + 7 + 1 = 205.
    const std::pair<FilterModel, size_t> sizes[] = {
        {FilterModel::KestroClassic, 23}, {FilterModel::KestroLadder, 4}, {FilterModel::CytomicSvf, 9},
        {FilterModel::K35, 12},           {FilterModel::DiodeLadder, 4},  {FilterModel::Obxd4Pole, 6},
        {FilterModel::Obxd2Pole, 8},      {FilterModel::ObxdXpander, 15}, {FilterModel::VintageLadder, 4},
        {FilterModel::CutoffWarp, 60},    {FilterModel::ResonanceWarp, 40}, {FilterModel::TriPole, 12},
        {FilterModel::Comb, 7},           {FilterModel::SampleAndHold, 1}};
    size_t total = 0;
    for (auto [model, size] : sizes)
    {
        EXPECT_EQ(modelConfigurations(model)->size(), size) << toString(model);
        total += size;
    }
    EXPECT_EQ(total, 205u);
}

TEST(ModelTables, LookupsFindTheirKernelFamily)
{
    struct Case
    {
        FilterModel model;
        ModelConfig config;
        FilterType type;
        int sub;
    } cases[] = {
        {FilterModel::KestroClassic, {Passband::LowPass, Slope::Slope12, DriveMode::Clean}, FilterType::LowPass12, 2},
        {FilterModel::KestroClassic, {Passband::BandPass, Slope::Slope24, DriveMode::Driven}, FilterType::BandPass24, 1},
        {FilterModel::KestroClassic, {Passband::Notch, Slope::Slope24, DriveMode::NotchMild}, FilterType::Notch24, 1},
        {FilterModel::KestroLadder, {Passband::LowPass, Slope::Slope18}, FilterType::LowPassLadder, 2},
        {FilterModel::CytomicSvf, {Passband::Bell}, FilterType::CytomicSvf, 6},
        {FilterModel::K35, {Passband::LowPass, Slope::Unsupported, DriveMode::K35Continuous}, FilterType::K35LowPass, 5},
        {FilterModel::K35, {Passband::LowPass, Slope::Slope24}, FilterType::None, -1},
        {FilterModel::ObxdXpander, {Passband::PhaserLowPass, Slope::Slope18And6}, FilterType::ObxdXpander, 14},
        {FilterModel::CutoffWarp, {Passband::HighPass, Slope::Unsupported, DriveMode::Ojd, FilterSubModel::FourStage},
         FilterType::CutoffWarpHighPass, 11},
        {FilterModel::ResonanceWarp,
         {Passband::HighPass, Slope::Unsupported, DriveMode::Ojd, FilterSubModel::FourStage}, FilterType::None, -1},
        {FilterModel::TriPole, {Passband::LowHighLow, Slope::Unsupported, DriveMode::Unsupported, FilterSubModel::Third},
         FilterType::TriPole, 9},
        {FilterModel::Comb, {Passband::Unsupported, Slope::CombNegativeVariableMix}, FilterType::CombPositive, 5},
        {FilterModel::SampleAndHold, {}, FilterType::SampleAndHold, 0},
    };
    for (const auto &c : cases)
    {
        auto [type, sub] = lookup(c.model, c.config);
        EXPECT_EQ(type, c.type) << toString(c.model) << " " << c.config.toString();
        EXPECT_EQ(sub, c.sub) << toString(c.model) << " " << c.config.toString();
    }
}

TEST(ModelTables, SortedAndUnsortedListsHoldTheSameKeys)
{
    for (auto m : allModels)
    {
        // The sort flag changes only the order: sorting the unsorted list must yield the sorted
        // one. Model None and model 7 give empty lists either way.
        auto sorted = details::FilterPayload::availableModelConfigurations(m, true);
        auto unsorted = details::FilterPayload::availableModelConfigurations(m, false);
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
        std::sort(unsorted.begin(), unsorted.end());
        EXPECT_EQ(sorted, unsorted) << toString(m);
    }
    for (bool sort : {true, false})
    {
        EXPECT_TRUE(details::FilterPayload::availableModelConfigurations(FilterModel::None, sort).empty());
        EXPECT_TRUE(details::FilterPayload::availableModelConfigurations((FilterModel)7, sort).empty());
    }
}

TEST(ModelTables, SortedListsFollowThePartOrder)
{
    // The seven comb keys sort by slope alone, values 80 to 86, with the passband Unsupported.
    auto comb = details::FilterPayload::availableModelConfigurations(FilterModel::Comb, true);
    ASSERT_EQ(comb.size(), 7u);
    for (size_t i = 0; i < comb.size(); ++i)
        EXPECT_EQ(comb[i], ModelConfig(Passband::Unsupported, (Slope)(80 + i)));

    auto tri = details::FilterPayload::availableModelConfigurations(FilterModel::TriPole, true);
    // Tri-pole keys sort by passband first and then by sub-model, so First, Second and Third of
    // LowLowLow come before LowHighLow.
    const ModelConfig triStart[] = {
        {Passband::LowLowLow, Slope::Unsupported, DriveMode::Unsupported, FilterSubModel::First},
        {Passband::LowLowLow, Slope::Unsupported, DriveMode::Unsupported, FilterSubModel::Second},
        {Passband::LowLowLow, Slope::Unsupported, DriveMode::Unsupported, FilterSubModel::Third},
        {Passband::LowHighLow, Slope::Unsupported, DriveMode::Unsupported, FilterSubModel::First}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(tri[i], triStart[i]);
}

// The tables are filled by single inserts into a default map; a bulk
// constructor would pre-size the buckets and reorder the editor's fallback list.
TEST(ModelTables, UnsortedOrderIsThatOfInsertingOneByOne)
{
    // A fresh table gets the 23 classic keys inserted one at a time, in this order. Its iteration
    // order must then match the unsorted list exactly.
    ModelConfigTable reference;
    auto classic = details::FilterPayload::availableModelConfigurations(FilterModel::KestroClassic, false);
    const ModelConfig insertionOrder[] = {
        {Passband::LowPass, Slope::Slope12, DriveMode::Standard},  {Passband::LowPass, Slope::Slope24, DriveMode::Standard},
        {Passband::LowPass, Slope::Slope12, DriveMode::Clean},     {Passband::LowPass, Slope::Slope24, DriveMode::Clean},
        {Passband::LowPass, Slope::Slope12, DriveMode::Driven},    {Passband::LowPass, Slope::Slope24, DriveMode::Driven},
        {Passband::HighPass, Slope::Slope12, DriveMode::Standard}, {Passband::HighPass, Slope::Slope24, DriveMode::Standard},
        {Passband::HighPass, Slope::Slope12, DriveMode::Clean},    {Passband::HighPass, Slope::Slope24, DriveMode::Clean},
        {Passband::HighPass, Slope::Slope12, DriveMode::Driven},   {Passband::HighPass, Slope::Slope24, DriveMode::Driven},
        {Passband::BandPass, Slope::Slope12, DriveMode::Standard}, {Passband::BandPass, Slope::Slope24, DriveMode::Standard},
        {Passband::BandPass, Slope::Slope12, DriveMode::Clean},    {Passband::BandPass, Slope::Slope24, DriveMode::Clean},
        {Passband::BandPass, Slope::Slope12, DriveMode::Driven},   {Passband::BandPass, Slope::Slope24, DriveMode::Driven},
        {Passband::Notch, Slope::Slope12, DriveMode::Standard},    {Passband::Notch, Slope::Slope12, DriveMode::NotchMild},
        {Passband::Notch, Slope::Slope24, DriveMode::Standard},    {Passband::Notch, Slope::Slope24, DriveMode::NotchMild},
        {Passband::AllPass}};
    for (const auto &c : insertionOrder)
        reference.insert({c, {}});
    std::vector<ModelConfig> expected;
    for (const auto &e : reference)
        expected.push_back(e.first);
    EXPECT_EQ(classic, expected);
}

TEST(ModelTables, EveryConfigurationHasAKernel)
{
    // Every table entry's type and subtype must resolve to a non-null kernel through
    // GetCompensatedQFPtrFilterUnit<false>.
    for (auto m : allModels)
        for (const auto &[config, pair] : *modelConfigurations(m))
            EXPECT_NE(ovk::filters::GetCompensatedQFPtrFilterUnit<false>(pair.first, pair.second), nullptr)
                << toString(m) << " " << config.toString();
}

TEST(ConfigurationChoices, AvailabilityGivenTheEarlierParts)
{
    using SlopeFlags = std::vector<std::pair<Slope, bool>>;
    // For an all pass, slope Unsupported is offered as available and 12 and 24 dB as unavailable.
    // A notch offers both slopes as available, and model None offers nothing.
    EXPECT_EQ((details::vavpc<Slope>(FilterModel::KestroClassic, Passband::AllPass)),
              (SlopeFlags{{Slope::Unsupported, true}, {Slope::Slope12, false}, {Slope::Slope24, false}}));
    EXPECT_EQ((details::vavpc<Slope>(FilterModel::KestroClassic, Passband::Notch)),
              (SlopeFlags{{Slope::Slope12, true}, {Slope::Slope24, true}}));
    EXPECT_TRUE(details::vavpc<Slope>(FilterModel::None, Passband::LowPass).empty());

    // This is true when a part has no choices or only Unsupported, as with the drive of a classic
    // all pass. It is false where real options exist, as with the CutoffWarp low-pass sub-models
    // under Ojd.
    EXPECT_TRUE((noChoicesOrOnlyUnsupported<DriveMode>(FilterModel::KestroClassic, Passband::AllPass,
                                                       Slope::Unsupported)));
    EXPECT_FALSE((noChoicesOrOnlyUnsupported<DriveMode>(FilterModel::KestroClassic, Passband::LowPass,
                                                        Slope::Slope24)));
    EXPECT_TRUE((noChoicesOrOnlyUnsupported<FilterSubModel>(FilterModel::None, Passband::LowPass,
                                                            Slope::Slope24, DriveMode::Standard)));
    EXPECT_FALSE((noChoicesOrOnlyUnsupported<FilterSubModel>(FilterModel::CutoffWarp, Passband::LowPass,
                                                             Slope::Unsupported, DriveMode::Ojd)));

    // The resonance-warp low pass must not list Ojd among its drives, whether marked available or
    // not.
    auto drives = details::vavpc<DriveMode>(FilterModel::ResonanceWarp, Passband::LowPass, Slope::Unsupported);
    for (const auto &[d, on] : drives)
        EXPECT_NE(d, DriveMode::Ojd);
}
