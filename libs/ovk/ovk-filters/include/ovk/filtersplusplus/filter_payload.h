/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ovk/filters/FilterCoefficientMaker.h"
#include "ovk/filters/QuadFilterUnitState.h"
#include "ovk/filtersplusplus/filter_config_enums.h"

namespace ovk::filtersplusplus
{
/** The pass-through kernel of FilterModel::None: returns its input, touches nothing. */
__m128 offFun(filters::QuadFilterUnitState *__restrict, __m128 in);

namespace details
{
/** Lane flag meaning "processed": all bits set. */
inline constexpr int32_t laneOn = -1;

/**
 * One filter slot: model, configuration, rates, installed kernel, its
 * four-lane state and one coefficient maker per lane. Lane 0 is left and lane
 * 1 right; lanes 2 and 3 are off. Used by one thread at a time; prepare,
 * designBlock and process never allocate (the configuration tables exist
 * from library load on).
 */
struct FilterPayload
{
    bool ready{false};
    FilterModel model{FilterModel::None};
    ModelConfig config{};
    /** Host rate times the oversampling factor, in Hz. */
    double sampleRate{1.0};
    double sampleRateInv{1.0};
    /** Samples per control block at the filter's rate: 8 times the oversampling factor. */
    uint64_t blockSize{0};
    int32_t laneActive[4]{laneOn, laneOn, laneOn, laneOn};
    filters::QuadFilterKernel kernel{nullptr};
    filters::QuadFilterUnitState unitState{};
    filters::BasicCoefficientMaker makers[4]{};
    ModelConfig lookupConfig{};
    filters::FilterType filterType{filters::FilterType::None};
    filters::FilterSubType filterSubType{0};
    /** Per-lane comb delay memory, owned by the payload's owner. */
    float *delayBuffers[4]{nullptr, nullptr, nullptr, nullptr};
    /**
     * The last design left nothing to glide: designing again from the same inputs
     * would rewrite the unit state with the bits it already holds. A settled glide
     * keeps a step near 2^-27 that no longer moves its coefficient, so the test is
     * on the sums, not on a zero step. Cleared with the filter state.
     */
    bool designSettled{false};
    /** Note, resonance and extra of the last design. */
    float designInputs[3]{};

    /**
     * Sets the filter up from silence for a model and configuration at
     * hostSampleRate * oversamplingFactor. delayLines are four buffers of
     * filters::combDelayBufferFloats floats (cleared here). Installs offFun for
     * FilterModel::None. Returns ready: false when the model or configuration
     * is unknown; the slot then holds offFun so it passes its input through.
     */
    bool prepare(FilterModel newModel, const ModelConfig &newConfig, double hostSampleRate,
                 int oversamplingFactor, float *const (&delayLines)[4]);

    /**
     * Designs the coming control block (note in semitones relative to 440 Hz,
     * resonance, extra) for lane 0, shares it with lane 1 and loads the unit
     * state; the design glides on from where the kernel left the coefficients.
     * Skipped when the inputs are bit for bit the last design's and that design
     * settled (designSettled), since it would change nothing.
     */
    void designBlock(float note, float resonance, float extra);

    /**
     * One four-lane sample through the installed kernel. Valid after any
     * prepare: a slot that is not ready holds offFun and passes through.
     */
    __m128 process(__m128 in) { return kernel(&unitState, in); }

    /**
     * The configurations of a model: sorted by ModelConfig::operator< or in
     * the table's own iteration order. Empty for None and unknown models.
     */
    static std::vector<ModelConfig> availableModelConfigurations(FilterModel model, bool sort);

  private:
    void clearStateAndMakers();
    void loadUnitState();
};

/**
 * For configuration part X (Slope, DriveMode or FilterSubModel): each value of
 * X the model uses, in ascending order, flagged true when a configuration
 * with the given earlier parts (pt, then st, then dt) has it.
 */
template <typename X, typename... Earlier>
std::vector<std::pair<X, bool>> vavpc(const FilterModel &model, Earlier... earlier);
} // namespace details

/** True when, given the earlier parts, no value of X is available or only 0 is. */
template <typename X, typename... Earlier>
bool noChoicesOrOnlyUnsupported(const FilterModel &model, Earlier... earlier);
} // namespace ovk::filtersplusplus
