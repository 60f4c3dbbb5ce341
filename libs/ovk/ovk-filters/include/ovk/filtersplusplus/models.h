/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <unordered_map>
#include <utility>

#include "ovk/filters/QuadFilterUnitState.h"
#include "ovk/filtersplusplus/filter_config_enums.h"

namespace ovk::filtersplusplus
{
/** The kernel family and variant one configuration runs on. */
using FilterTypeAndSubType = std::pair<filters::FilterType, filters::FilterSubType>;

/**
 * A model's configurations. The editor's fallback choice walks this map's
 * iteration order, so it is filled by single inserts in a fixed order into a
 * default-constructed map: keep it so.
 */
using ModelConfigTable = std::unordered_map<ModelConfig, FilterTypeAndSubType, ModelConfigHash>;

// Each table is built once while the library loads (or on an earlier first
// call, thread-safely) and is read-only afterwards, so any thread, the audio
// thread included, may read it without locks.
namespace models
{
#define OVK_FILTERS_MODEL_TABLE(name)                                                              \
    namespace name                                                                                 \
    {                                                                                              \
    const ModelConfigTable &getModelConfigurations();                                              \
    }
OVK_FILTERS_MODEL_TABLE(kestroclassic)
OVK_FILTERS_MODEL_TABLE(kestroladder)
OVK_FILTERS_MODEL_TABLE(cytomicsvf)
OVK_FILTERS_MODEL_TABLE(k35)
OVK_FILTERS_MODEL_TABLE(diodeladder)
OVK_FILTERS_MODEL_TABLE(obxd_4pole)
OVK_FILTERS_MODEL_TABLE(obxd_2pole)
OVK_FILTERS_MODEL_TABLE(obxd_xpander)
OVK_FILTERS_MODEL_TABLE(vintageladder)
OVK_FILTERS_MODEL_TABLE(cutoffwarp)
OVK_FILTERS_MODEL_TABLE(resonancewarp)
OVK_FILTERS_MODEL_TABLE(tripole)
OVK_FILTERS_MODEL_TABLE(comb)
OVK_FILTERS_MODEL_TABLE(sampleandhold)
#undef OVK_FILTERS_MODEL_TABLE
} // namespace models

/** The table of a model, or nullptr for None and numbers that are no model. */
const ModelConfigTable *modelConfigurations(FilterModel model);
} // namespace ovk::filtersplusplus
