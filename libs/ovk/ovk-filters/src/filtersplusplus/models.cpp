/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filtersplusplus/models.h"

#include <initializer_list>

namespace ovk::filtersplusplus
{
namespace
{
using filters::FilterType;
using P = Passband;
using S = Slope;
using D = DriveMode;
using M = FilterSubModel;

// One table entry: the key config, and the filter type and subtype it selects.
struct Row
{
    ModelConfig config;
    FilterType type;
    filters::FilterSubType sub;
};

/** Inserts one at a time, in order, into a fresh map: that fixes the iteration order. */
ModelConfigTable fill(std::initializer_list<Row> rows)
{
    ModelConfigTable table;
    for (const auto &r : rows)
        table.insert({r.config, {r.type, r.sub}});
    return table;
}

/** The slope ladders of the kestro ladder and the diode ladder: 6, 12, 18, 24 dB -> 0..3. */
ModelConfigTable fillFourSlopes(FilterType type)
{
    // Only LowPass rows are built here, and drive and submodel keep ModelConfig's defaults. The
    // subtype follows the list order.
    ModelConfigTable table;
    int sub = 0;
    for (auto st : {S::Slope6, S::Slope12, S::Slope18, S::Slope24})
        table.insert({ModelConfig(P::LowPass, st), {type, sub++}});
    return table;
}

/** The warp tables: passband, then drive (shaper base), then stage count. */
ModelConfigTable fillWarp(std::initializer_list<std::pair<Passband, FilterType>> passbands,
                          std::initializer_list<std::pair<DriveMode, int>> drives)
{
    ModelConfigTable table;
    // The subtype is base plus stage. For example, Notch with SoftClip and ThreeStage selects the
    // warp Notch type with sub 4 + 2 = 6. Bases that are 4 apart leave room for the four stages of
    // each drive.
    for (auto [pt, type] : passbands)
        for (auto [dt, base] : drives)
        {
            int stage = 0;
            for (auto mt : {M::OneStage, M::TwoStage, M::ThreeStage, M::FourStage})
                table.insert({ModelConfig(pt, S::Unsupported, dt, mt), {type, base + stage++}});
        }
    return table;
}

// Each of the three passbands gets 3 drives times 2 slopes, giving 18 rows, plus 4 notch rows and
// 1 all-pass row. For example, HighPass with Slope24 and Clean selects HighPass24 with sub 2.
ModelConfigTable buildKestroClassic()
{
    ModelConfigTable table;
    // Per passband: Standard, Clean, Driven (sub 0, 2, 1), each at 12 then 24 dB.
    const std::pair<Passband, std::pair<FilterType, FilterType>> passbands[] = {
        {P::LowPass, {FilterType::LowPass12, FilterType::LowPass24}},
        {P::HighPass, {FilterType::HighPass12, FilterType::HighPass24}},
        {P::BandPass, {FilterType::BandPass12, FilterType::BandPass24}},
    };
    const std::pair<DriveMode, int> drives[] = {{D::Standard, 0}, {D::Clean, 2}, {D::Driven, 1}};
    for (auto [pt, types] : passbands)
        for (auto [dt, sub] : drives)
        {
            table.insert({ModelConfig(pt, S::Slope12, dt), {types.first, sub}});
            table.insert({ModelConfig(pt, S::Slope24, dt), {types.second, sub}});
        }
    // For notch, the slope picks Notch12 or Notch24, and Standard or NotchMild picks sub 0 or sub
    // 1.
    for (auto [st, type] : {std::pair{S::Slope12, FilterType::Notch12}, std::pair{S::Slope24, FilterType::Notch24}})
    {
        table.insert({ModelConfig(P::Notch, st, D::Standard), {type, 0}});
        table.insert({ModelConfig(P::Notch, st, D::NotchMild), {type, 1}});
    }
    // The all-pass row is keyed by passband alone, with the other parts left at their defaults.
    table.insert({ModelConfig(P::AllPass), {FilterType::AllPass, 0}});
    return table;
}

// The six drive modes number 0 to 5 in list order, and both passbands share that numbering. For
// example, HighPass with K35Heavy selects K35HighPass with sub 3.
ModelConfigTable buildK35()
{
    ModelConfigTable table;
    for (auto [pt, type] : {std::pair{P::LowPass, FilterType::K35LowPass}, std::pair{P::HighPass, FilterType::K35HighPass}})
    {
        int sub = 0;
        for (auto dt : {D::K35None, D::K35Mild, D::K35Moderate, D::K35Heavy, D::K35Extreme, D::K35Continuous})
            table.insert({ModelConfig(pt, S::Unsupported, dt), {type, sub++}});
    }
    return table;
}

// Four passbands, each with Standard as sub 0 and Pushed as sub 1, giving 8 rows.
ModelConfigTable buildObxd2Pole()
{
    ModelConfigTable table;
    for (auto [pt, type] : {std::pair{P::LowPass, FilterType::ObxdLowPass2Pole},
                            std::pair{P::HighPass, FilterType::ObxdHighPass2Pole},
                            std::pair{P::BandPass, FilterType::ObxdBandPass2Pole},
                            std::pair{P::Notch, FilterType::ObxdNotch2Pole}})
    {
        table.insert({ModelConfig(pt, S::Unsupported, D::Standard), {type, 0}});
        table.insert({ModelConfig(pt, S::Unsupported, D::Pushed), {type, 1}});
    }
    return table;
}

// The subtype is 4·m + p, where p is the passband's index (0 to 3) and m the submodel's (0 to 2).
// For example, HighLowHigh with Third gives 4·2 + 2 = 10. Each of 0 to 11 occurs once.
ModelConfigTable buildTriPole()
{
    ModelConfigTable table;
    int p = 0;
    for (auto pt : {P::LowLowLow, P::LowHighLow, P::HighLowHigh, P::HighHighHigh})
    {
        int m = 0;
        for (auto mt : {M::First, M::Second, M::Third})
            table.insert({ModelConfig(pt, S::Unsupported, D::Unsupported, mt), {FilterType::TriPole, 4 * m++ + p}});
        ++p;
    }
    return table;
}
} // namespace

namespace models
{
// Each expansion defines getModelConfigurations with a function-local static. The table is built
// on the first call, and that same object is returned for the rest of the program, so the pointers
// handed out by modelConfigurations stay valid.
#define OVK_FILTERS_MODEL_TABLE(name, builder)                                                     \
    const ModelConfigTable &name::getModelConfigurations()                                         \
    {                                                                                              \
        static const ModelConfigTable table = builder;                                             \
        return table;                                                                              \
    }

// Subtype numbers need not follow row order: the Cytomic Bell is 6, but LowShelf and HighShelf are
// 7 and 8. Obxd4Pole tells Legacy24 apart from plain Slope24 only by its submodel. For comb, the
// mix-50 and mix-100 slopes choose sub 0 or 1 of each sign's type, while the three variable-mix
// slopes map to CombPositive with subs 4, 5 and 6. Sample-and-hold has a single row keyed by a
// default ModelConfig.
OVK_FILTERS_MODEL_TABLE(kestroclassic, buildKestroClassic())
OVK_FILTERS_MODEL_TABLE(kestroladder, fillFourSlopes(FilterType::LowPassLadder))
OVK_FILTERS_MODEL_TABLE(cytomicsvf, fill({
    {{P::LowPass}, FilterType::CytomicSvf, 0},
    {{P::HighPass}, FilterType::CytomicSvf, 1},
    {{P::BandPass}, FilterType::CytomicSvf, 2},
    {{P::Notch}, FilterType::CytomicSvf, 3},
    {{P::Peak}, FilterType::CytomicSvf, 4},
    {{P::AllPass}, FilterType::CytomicSvf, 5},
    {{P::LowShelf}, FilterType::CytomicSvf, 7},
    {{P::HighShelf}, FilterType::CytomicSvf, 8},
    {{P::Bell}, FilterType::CytomicSvf, 6},
}))
OVK_FILTERS_MODEL_TABLE(k35, buildK35())
OVK_FILTERS_MODEL_TABLE(diodeladder, fillFourSlopes(FilterType::DiodeLadder))
OVK_FILTERS_MODEL_TABLE(obxd_4pole, fill({
    {{P::LowPass, S::Slope6}, FilterType::Obxd4Pole, 0},
    {{P::LowPass, S::Slope12}, FilterType::Obxd4Pole, 1},
    {{P::LowPass, S::Slope18}, FilterType::Obxd4Pole, 2},
    {{P::LowPass, S::Slope24}, FilterType::Obxd4Pole, 3},
    {{P::LowPass, S::Slope24, D::Unsupported, M::Legacy24}, FilterType::Obxd4Pole, 4},
    {{P::LowPass, S::Morph}, FilterType::Obxd4Pole, 5},
}))
OVK_FILTERS_MODEL_TABLE(obxd_2pole, buildObxd2Pole())
OVK_FILTERS_MODEL_TABLE(obxd_xpander, fill({
    {{P::LowPass, S::Slope6}, FilterType::ObxdXpander, 0},
    {{P::LowPass, S::Slope12}, FilterType::ObxdXpander, 1},
    {{P::LowPass, S::Slope18}, FilterType::ObxdXpander, 2},
    {{P::LowPass, S::Slope24}, FilterType::ObxdXpander, 3},
    {{P::HighPass, S::Slope18}, FilterType::ObxdXpander, 6},
    {{P::HighPass, S::Slope12}, FilterType::ObxdXpander, 5},
    {{P::HighPass, S::Slope6}, FilterType::ObxdXpander, 4},
    {{P::BandPass, S::Slope24}, FilterType::ObxdXpander, 8},
    {{P::BandPass, S::Slope12}, FilterType::ObxdXpander, 7},
    {{P::Notch, S::Slope12}, FilterType::ObxdXpander, 9},
    {{P::Phaser, S::Slope18}, FilterType::ObxdXpander, 10},
    {{P::BandPass, S::Slope18And6}, FilterType::ObxdXpander, 12},
    {{P::BandPass, S::Slope12And6}, FilterType::ObxdXpander, 11},
    {{P::NotchLowPass, S::Slope12And6}, FilterType::ObxdXpander, 13},
    {{P::PhaserLowPass, S::Slope18And6}, FilterType::ObxdXpander, 14},
}))
OVK_FILTERS_MODEL_TABLE(vintageladder, fill({
    {{P::LowPass, S::Unsupported, D::Unsupported, M::RungeKutta}, FilterType::VintageLadder, 0},
    {{P::LowPass, S::Unsupported, D::Unsupported, M::RungeKuttaCompensated}, FilterType::VintageLadder, 1},
    {{P::LowPass, S::Unsupported, D::Unsupported, M::Huovilainen}, FilterType::VintageLadder, 2},
    {{P::LowPass, S::Unsupported, D::Unsupported, M::HuovilainenCompensated}, FilterType::VintageLadder, 3},
}))
OVK_FILTERS_MODEL_TABLE(cutoffwarp, fillWarp({{P::LowPass, FilterType::CutoffWarpLowPass},
                                              {P::HighPass, FilterType::CutoffWarpHighPass},
                                              {P::BandPass, FilterType::CutoffWarpBandPass},
                                              {P::Notch, FilterType::CutoffWarpNotch},
                                              {P::AllPass, FilterType::CutoffWarpAllPass}},
                                             {{D::Tanh, 0}, {D::SoftClip, 4}, {D::Ojd, 8}}))
OVK_FILTERS_MODEL_TABLE(resonancewarp, fillWarp({{P::LowPass, FilterType::ResonanceWarpLowPass},
                                                 {P::HighPass, FilterType::ResonanceWarpHighPass},
                                                 {P::BandPass, FilterType::ResonanceWarpBandPass},
                                                 {P::Notch, FilterType::ResonanceWarpNotch},
                                                 {P::AllPass, FilterType::ResonanceWarpAllPass}},
                                                {{D::Tanh, 0}, {D::SoftClip, 4}}))
OVK_FILTERS_MODEL_TABLE(tripole, buildTriPole())
OVK_FILTERS_MODEL_TABLE(comb, fill({
    {{P::Unsupported, S::CombPositiveMix50}, FilterType::CombPositive, 0},
    {{P::Unsupported, S::CombPositiveMix100}, FilterType::CombPositive, 1},
    {{P::Unsupported, S::CombNegativeMix50}, FilterType::CombNegative, 0},
    {{P::Unsupported, S::CombNegativeMix100}, FilterType::CombNegative, 1},
    {{P::Unsupported, S::CombPositiveVariableMix}, FilterType::CombPositive, 4},
    {{P::Unsupported, S::CombNegativeVariableMix}, FilterType::CombPositive, 5},
    {{P::Unsupported, S::CombBipolarVariableMix}, FilterType::CombPositive, 6},
}))
OVK_FILTERS_MODEL_TABLE(sampleandhold, fill({{ModelConfig(), FilterType::SampleAndHold, 0}}))
#undef OVK_FILTERS_MODEL_TABLE
} // namespace models

// Returns the model's static table. None gets null, and the return after the switch gives null for
// any value that no case names.
const ModelConfigTable *modelConfigurations(FilterModel model)
{
    switch (model)
    {
    case FilterModel::KestroClassic:
        return &models::kestroclassic::getModelConfigurations();
    case FilterModel::KestroLadder:
        return &models::kestroladder::getModelConfigurations();
    case FilterModel::CytomicSvf:
        return &models::cytomicsvf::getModelConfigurations();
    case FilterModel::K35:
        return &models::k35::getModelConfigurations();
    case FilterModel::DiodeLadder:
        return &models::diodeladder::getModelConfigurations();
    case FilterModel::Obxd4Pole:
        return &models::obxd_4pole::getModelConfigurations();
    case FilterModel::Obxd2Pole:
        return &models::obxd_2pole::getModelConfigurations();
    case FilterModel::ObxdXpander:
        return &models::obxd_xpander::getModelConfigurations();
    case FilterModel::VintageLadder:
        return &models::vintageladder::getModelConfigurations();
    case FilterModel::CutoffWarp:
        return &models::cutoffwarp::getModelConfigurations();
    case FilterModel::ResonanceWarp:
        return &models::resonancewarp::getModelConfigurations();
    case FilterModel::TriPole:
        return &models::tripole::getModelConfigurations();
    case FilterModel::Comb:
        return &models::comb::getModelConfigurations();
    case FilterModel::SampleAndHold:
        return &models::sampleandhold::getModelConfigurations();
    case FilterModel::None:
        return nullptr;
    }
    return nullptr;
}
} // namespace ovk::filtersplusplus
