/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filtersplusplus/filter_payload.h"
#include "ovk/filters/comb.h"
#include "ovk/filters/kernel_selection.h"
#include "ovk/filters/tables.h"
#include "ovk/filtersplusplus/models.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ovk::filtersplusplus
{
// Kernel that ignores the unit state and returns its input unchanged. It is used for the None
// model, and also as the fallback whenever a model's kernel can't be found, so such a slot passes
// audio through.
__m128 offFun(filters::QuadFilterUnitState *__restrict, __m128 in) { return in; }

namespace details
{
namespace
{
/** Lanes carrying audio: left and right. */
constexpr int lanesInUse = 2;
// Only the first two lanes are switched on. prepare copies this into laneActive, so loadUnitState
// and designBlock skip lanes 2 and 3 and leave them as clearStateAndMakers wrote them.
constexpr int32_t engineLanes[4] = {laneOn, laneOn, 0, 0};
// Combined with the oversampling factor in prepare, this sets the control block. For example, a
// factor of 2 gives a blockSize of 16 and a blockSizeInv of 0.0625.
constexpr uint64_t samplesPerControlBlock = 8;

// Every user of the library sets up payloads, so building the constant tables
// when this file's initialisers run means they all exist before any audio, and
// set-up on the audio thread only reads them.
[[maybe_unused]] const bool tablesBuiltAtLoad = (filters::initializeTables(), true);
} // namespace

// Clearing designSettled makes the next designBlock always design. All four makers are reset, and
// their coefficients and deltas are copied into every lane of unitState, inactive lanes included,
// so no coefficients from an earlier model remain.
void FilterPayload::clearStateAndMakers()
{
    designSettled = false;
    std::fill(std::begin(unitState.registers), std::end(unitState.registers), _mm_setzero_ps());
    for (int lane = 0; lane < 4; ++lane)
    {
        auto &m = makers[lane];
        m.reset();
        for (int k = 0; k < filters::numCoefficients; ++k)
        {
            unitState.coefficients[k][lane] = m.coefficients[k];
            unitState.coefficientDeltas[k][lane] = m.coefficientDeltas[k];
        }
    }
}

bool FilterPayload::prepare(FilterModel newModel, const ModelConfig &newConfig, double hostSampleRate,
                            int oversamplingFactor, float *const (&delayLines)[4])
{
    // Each non-null line is zeroed over combDelayBufferFloats floats, so each such line must hold
    // at least that many. Null entries are skipped and are stored as null further down.
    for (auto *line : delayLines)
        if (line)
            std::fill(line, line + filters::combDelayBufferFloats, 0.f);

    model = newModel;
    config = newConfig;
    // ready stays false until the None branch or a found kernel sets it, and it is also what
    // prepare returns.
    ready = false;
    std::copy(std::begin(engineLanes), std::end(engineLanes), laneActive);

    blockSize = samplesPerControlBlock * (uint64_t)oversamplingFactor;
    // The rate is the host rate times the oversampling factor. For example, 48000 Hz at a factor
    // of 2 gives 96000 Hz and an inverse of about 1.0417e-5.
    sampleRate = hostSampleRate * oversamplingFactor;
    sampleRateInv = 1.0 / sampleRate;
    // Every maker gets the same block size and rates, the inactive ones included.
    for (auto &m : makers)
    {
        m.blockSize = (int32_t)blockSize;
        m.blockSizeInv = 1.f / (float)blockSize;
        m.sampleRate = (float)sampleRate;
        m.sampleRateInv = (float)sampleRateInv;
    }
    unitState.sampleRate = (float)sampleRate;
    unitState.sampleRateInv = (float)sampleRateInv;
    for (int lane = 0; lane < 4; ++lane)
    {
        delayBuffers[lane] = delayLines[lane];
        unitState.delayBuffers[lane] = delayLines[lane];
    }
    // Registers are cleared before the model branch, so even the None path returns with zeroed
    // state and designSettled false.
    clearStateAndMakers();

    if (model == FilterModel::None)
    {
        kernel = offFun;
        ready = true;
        return true;
    }

    // When the model has no table, or the config is not a key in it, filterType stays None and
    // filterSubType stays 0. The code below then keeps the passthrough kernel and returns false.
    lookupConfig = config;
    filterType = filters::FilterType::None;
    filterSubType = 0;
    if (const auto *table = modelConfigurations(model))
    {
        if (auto it = table->find(lookupConfig); it != table->end())
        {
            filterType = it->second.first;
            filterSubType = it->second.second;
        }
    }

    // Without a kernel the slot passes audio through, so a caller that ignores
    // the result still never calls through a null pointer.
    kernel = offFun;
    if (filterType != filters::FilterType::None)
    {
        // This call may yield null for a type and subtype pair. In that case the kernel stays
        // offFun and ready stays false.
        if (auto k = filters::GetCompensatedQFPtrFilterUnit<false>(filterType, filterSubType))
        {
            kernel = k;
            ready = true;
            clearStateAndMakers();
        }
    }
    // Returns true only for the None model or when a kernel was found.
    return ready;
}

// Delay buffer pointers, lane flags and rates are copied for all four lanes. Coefficients and
// deltas are copied only for active lanes, so inactive lanes keep the values clearStateAndMakers
// put there.
void FilterPayload::loadUnitState()
{
    for (int lane = 0; lane < 4; ++lane)
    {
        unitState.laneActive[lane] = laneActive[lane];
        unitState.delayBuffers[lane] = delayBuffers[lane];
    }
    unitState.sampleRate = (float)sampleRate;
    unitState.sampleRateInv = (float)sampleRateInv;
    for (int lane = 0; lane < 4; ++lane)
    {
        if (!laneActive[lane])
            continue;
        for (int k = 0; k < filters::numCoefficients; ++k)
        {
            unitState.coefficients[k][lane] = makers[lane].coefficients[k];
            unitState.coefficientDeltas[k][lane] = makers[lane].coefficientDeltas[k];
        }
    }
}

// The design is skipped when the last design settled and the inputs repeat bit for bit. Otherwise
// lane 0 is redesigned from the running coefficients, the result is copied to lane 1, and
// everything is pushed back into unitState.
void FilterPayload::designBlock(float note, float resonance, float extra)
{
    const float inputs[3] = {note, resonance, extra};
    // Bits, not values: -0 and +0 may design differently, and a NaN never repeats a design.
    const bool sameInputs = std::memcmp(inputs, designInputs, sizeof(inputs)) == 0;
    if (designSettled && sameInputs)
        return;

    // Lane 0's previous target and step are kept so that, after redesigning, the code can tell
    // whether the design changed at all.
    float lastTargets[filters::numCoefficients], lastDeltas[filters::numCoefficients];
    std::copy(std::begin(makers[0].targetCoefficients), std::end(makers[0].targetCoefficients), lastTargets);
    std::copy(std::begin(makers[0].coefficientDeltas), std::end(makers[0].coefficientDeltas), lastDeltas);

    // The kernel moves unitState.coefficients by their deltas, so the makers' copies are stale.
    // The live values are pulled back first, so that the new design ramps from where the audio
    // actually is.
    for (int lane = 0; lane < 4; ++lane)
    {
        if (!laneActive[lane])
            continue;
        for (int k = 0; k < filters::numCoefficients; ++k)
            makers[lane].coefficients[k] = unitState.coefficients[k][lane];
    }
    // Only maker 0 runs the design. Makers 2 and 3 are never designed.
    makers[0].designCoefficients(filterType, filterSubType, note, resonance, extra);
    // Both channels share one design.
    for (int lane = 1; lane < lanesInUse; ++lane)
    {
        // With lanesInUse at 2, only lane 1 receives lane 0's coefficients, deltas and targets.
        std::copy(std::begin(makers[0].coefficients), std::end(makers[0].coefficients), makers[lane].coefficients);
        std::copy(std::begin(makers[0].coefficientDeltas), std::end(makers[0].coefficientDeltas),
                  makers[lane].coefficientDeltas);
        std::copy(std::begin(makers[0].targetCoefficients), std::end(makers[0].targetCoefficients),
                  makers[lane].targetCoefficients);
    }
    // Pushes the new coefficients and deltas into the active lanes of unitState.
    loadUnitState();

    // Settled when this design repeated the last one's target and step and the
    // kernel's per-sample additions leave every coefficient where it is.
    bool atRest = sameInputs &&
                  std::memcmp(lastTargets, makers[0].targetCoefficients, sizeof(lastTargets)) == 0 &&
                  std::memcmp(lastDeltas, makers[0].coefficientDeltas, sizeof(lastDeltas)) == 0;
    for (int k = 0; k < filters::numCoefficients && atRest; ++k)
    {
        const __m128 c = unitState.coefficients[k];
        // A movemask of 0xF means c plus delta equals c in all four lanes, including the inactive
        // ones. For example, c = 1.0 and delta = 1e-9 rounds back to 1.0, so it counts as at rest.
        // A zero delta always counts.
        atRest = _mm_movemask_ps(_mm_cmpeq_ps(_mm_add_ps(c, unitState.coefficientDeltas[k]), c)) == 0xF;
    }
    // Because sameInputs is required, the first design after clearStateAndMakers or after an input
    // change never settles. At least one repeat call is needed before designs are skipped.
    designSettled = atRest;
    // The raw input bits are stored for the next call's comparison.
    std::copy(std::begin(inputs), std::end(inputs), designInputs);
}

// Lists the table's keys in its iteration order, or in ModelConfig order when sort is set. The
// result is empty for None or for a model without a table.
std::vector<ModelConfig> FilterPayload::availableModelConfigurations(FilterModel model, bool sort)
{
    std::vector<ModelConfig> result;
    const auto *table = modelConfigurations(model);
    if (!table)
        return result;
    result.reserve(table->size());
    for (const auto &entry : *table)
        result.push_back(entry.first);
    if (sort)
        std::sort(result.begin(), result.end());
    return result;
}

namespace
{
// Maps a part type to its field of ModelConfig. Any type other than Passband, Slope or DriveMode
// falls through to mt.
template <typename X> X part(const ModelConfig &c)
{
    if constexpr (std::is_same_v<X, Passband>)
        return c.pt;
    else if constexpr (std::is_same_v<X, Slope>)
        return c.st;
    else if constexpr (std::is_same_v<X, DriveMode>)
        return c.dt;
    else
        return c.mt;
}

// Fold over the earlier parts. With no earlier parts it is true for every config.
template <typename... Earlier> bool earlierPartsMatch(const ModelConfig &c, Earlier... earlier)
{
    return ((part<Earlier>(c) == earlier) && ...);
}
} // namespace

// Returns each value of part X that appears in the model's configs, paired with whether some
// config also matches all the earlier parts. For example, for ObxdXpander with HighPass, the
// slopes of its three HighPass rows are flagged true, and the table's other non-zero slopes come
// back false.
template <typename X, typename... Earlier>
std::vector<std::pair<X, bool>> vavpc(const FilterModel &model, Earlier... earlier)
{
    std::vector<std::pair<X, bool>> result;
    // A linear search keeps one entry per value. The returned reference is used at once, before
    // any later emplace_back can move the elements.
    auto flagOf = [&result](X value) -> bool & {
        for (auto &entry : result)
            if (entry.first == value)
                return entry.second;
        return result.emplace_back(value, false).second;
    };

    const auto configs = FilterPayload::availableModelConfigurations(model, true);
    // The first pass lists every non-zero value as unavailable. A zero value appears only if the
    // second pass finds a matching config that has it.
    for (const auto &c : configs)
        if ((int32_t)part<X>(c) != 0)
            flagOf(part<X>(c));
    for (const auto &c : configs)
        if (earlierPartsMatch(c, earlier...))
            flagOf(part<X>(c)) = true;

    // Sorting by integer value gives enum order rather than the order in which the values were
    // met.
    std::sort(result.begin(), result.end(),
              [](const auto &a, const auto &b) { return (int32_t)a.first < (int32_t)b.first; });
    return result;
}

// These three part orders are the only vavpc instantiations defined here.
template std::vector<std::pair<Slope, bool>> vavpc<Slope, Passband>(const FilterModel &, Passband);
template std::vector<std::pair<DriveMode, bool>> vavpc<DriveMode, Passband, Slope>(const FilterModel &,
                                                                                  Passband, Slope);
template std::vector<std::pair<FilterSubModel, bool>>
vavpc<FilterSubModel, Passband, Slope, DriveMode>(const FilterModel &, Passband, Slope, DriveMode);
} // namespace details

// True when no value of X fits the earlier choices, or when the single value that fits has integer
// value 0.
template <typename X, typename... Earlier>
bool noChoicesOrOnlyUnsupported(const FilterModel &model, Earlier... earlier)
{
    std::vector<X> available;
    for (const auto &[value, on] : details::vavpc<X, Earlier...>(model, earlier...))
        if (on)
            available.push_back(value);
    // For VintageLadder with LowPass and Slope::Unsupported, every row carries
    // DriveMode::Unsupported. So available holds that one value, and the result is true only if
    // its integer value is 0.
    return available.empty() || (available.size() == 1 && (int32_t)available[0] == 0);
}

// The only two instantiations defined here.
template bool noChoicesOrOnlyUnsupported<DriveMode, Passband, Slope>(const FilterModel &, Passband, Slope);
template bool noChoicesOrOnlyUnsupported<FilterSubModel, Passband, Slope, DriveMode>(const FilterModel &,
                                                                                     Passband, Slope,
                                                                                     DriveMode);
} // namespace ovk::filtersplusplus
