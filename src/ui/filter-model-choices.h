/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ovk/filtersplusplus/filter_config_enums.h"

// What a filter panel offers for a model and its configuration: the model list,
// the per-part choices of the structured menus and how a choice lands on a
// configuration the model really has. Pure functions over the filter library's
// tables, so they can be checked without a window.
namespace quorvel::plenna::ui::model_choices
{
using ovk::filtersplusplus::FilterModel;
using ovk::filtersplusplus::ModelConfig;

/** The model menu, jog and randomize order. */
inline constexpr std::array<FilterModel, 15> modelOrder{
    FilterModel::None,          FilterModel::KestroClassic, FilterModel::KestroLadder,  FilterModel::Obxd2Pole,
    FilterModel::Obxd4Pole,     FilterModel::ObxdXpander,   FilterModel::K35,           FilterModel::DiodeLadder,
    FilterModel::VintageLadder, FilterModel::CutoffWarp,    FilterModel::ResonanceWarp, FilterModel::CytomicSvf,
    FilterModel::TriPole,       FilterModel::Comb,          FilterModel::SampleAndHold};

/** Position in modelOrder, -1 for a number that is not listed. */
int modelPosition(FilterModel model);

/**
 * p = current + delta, wrapping to the other end of a list of `count` entries
 * (current may be -1 for "not in the list"); 0 for an empty list.
 */
int jogWrap(int current, int delta, int count);

/** The model's configurations, sorted; empty for None and unknown numbers. */
std::vector<ModelConfig> sortedConfigurations(FilterModel model);
/** The first sorted configuration, or all zeros. */
ModelConfig firstConfiguration(FilterModel model);

/** The filter's Morph control means something for this setting. */
bool morphKnobEnabled(FilterModel model, const ModelConfig &config);

/** The four configuration parts, in structured-button order. */
enum Part : int
{
    PassbandPart = 0,
    SlopePart = 1,
    DrivePart = 2,
    SubModelPart = 3
};
inline constexpr std::array<const char *, 4> partTitles{"Passband", "Slope", "Drive Mode", "Sub Model"};

int32_t partValue(const ModelConfig &config, Part part);
ModelConfig withPart(ModelConfig config, Part part, int32_t value);
/** The display text of a part value ("UNSUPPORTED" for 0). */
std::string partText(Part part, int32_t value);

/** Some configuration of the model has a non-zero value of the part. */
bool partUsed(FilterModel model, Part part);

/**
 * The structured menu's choices for a part, ascending, each with whether a
 * configuration has it together with the current values of the earlier parts.
 */
std::vector<std::pair<int32_t, bool>> partChoices(FilterModel model, const ModelConfig &current, Part part);

/** No value of the part is available with the current earlier parts, or only 0 is. */
bool noChoiceInPart(FilterModel model, const ModelConfig &current, Part part);

/**
 * The configuration a structured choice leads to: the current one with the part
 * replaced when the model has that, else the first (in the library's own order)
 * that agrees on the longest prefix of passband, slope and drive mode.
 */
ModelConfig resolveStructuredChoice(FilterModel model, const ModelConfig &current, Part part, int32_t value);

/** The single-list menu puts a separator before sorted entry i (i >= 1). */
bool separatorBefore(const std::vector<ModelConfig> &sorted, size_t i);

/** Shown structured buttons in the "hide unused" mode. */
std::array<bool, 4> fourHideVisibility(FilterModel model, const ModelConfig &current);
} // namespace quorvel::plenna::ui::model_choices
