/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/engine.h"
#include "engine/routing-laws.h"

namespace quorvel::plenna
{
namespace
{
/** Beyond any musical tempo: such a host value skips the bar test. */
constexpr double maxSaneTempo{100000.0};
/** Beat positions are taken to whole beats only while they fit a 64-bit integer exactly. */
constexpr double maxWholeBeat{9007199254740992.0};

// Negative input and NaN give 0 (the comparison fails for NaN); values above maxVal are capped
// before cubing, so x = 1.5 with maxVal 1 gives 1.
float cubeOfNonNegative(float x, float maxVal)
{
    if (!(x >= 0.f))
        return 0.f;
    x = std::min(x, maxVal);
    return x * x * x;
}

// Clamped to [0, 1] and cubed, so 0.5 gives 0.125.
float cubeOfUnit(float x)
{
    x = std::clamp(x, 0.f, 1.f);
    return x * x * x;
}

/** Whether an LFO modulates nothing, so that its output cannot change a control block. */
bool lfoDepthsZero(const Patch::StepLFONode &d)
{
    // Any of these 14 depths being nonzero lets the LFO change a block.
    for (const Param *p : {&d.toFeedback, &d.toMix, &d.toNoise, &d.toPreGain, &d.toPostGain,
                           &d.toFilterBlend, &d.toF1Cutoff, &d.toF2Cutoff, &d.toF1Resonance,
                           &d.toF2Resonance, &d.toF1Morph, &d.toF2Morph, &d.toF1Pan, &d.toF2Pan})
        if (p->value != 0.f)
            return false;
    return true;
}
} // namespace

// Runs once per control block and answers whether the full computation ran; pending main-thread
// messages or a refresh request are applied first so the block sees them.
bool Engine::processControl(const clap_output_events_t *out) noexcept
{
    if (refreshRequested.load(std::memory_order_relaxed) || !mainToAudio.empty())
        processUIQueue(out);

    // A filter counts as still when its design has settled or it has no model.
    const auto designAtRest = [](const ovk::filtersplusplus::details::FilterPayload &fp) {
        return fp.designSettled || fp.model == ovk::filtersplusplus::FilterModel::None;
    };
    // With nothing moving, the full block would recompute the very same bits.
    if (controlAtRest && !patchChanged && !smoothingHead && !editRamp.active &&
        designAtRest(filterPayloads[0]) && designAtRest(filterPayloads[1]))
    {
        // The shortcut still advances transport, retrigger and LFO phases, so timing matches what
        // full blocks would have done.
        handleTransportAndRetrigger();
        // No depth reads the outputs; the displays bring them up to date when they send them.
        lfos[0].advance(patch.stepLfoNodes[0].rate.value);
        lfos[1].advance(patch.stepLfoNodes[1].rate.value);
        // Marks the outputs out of date; refreshLfoOutputs recomputes them only when something
        // reads them.
        lfoOutputsStale = true;
        if (editorAttached)
            updateDisplays();
        return false;
    }
    processControlInFull();
    if (editorAttached)
        updateDisplays();
    return true;
}

void Engine::processControlInFull() noexcept
{
    auto &rn = patch.routingNode;

    for (int n = 0; n < 2; ++n)
    {
        // Each filter is set up again only when its active switch crosses 0.5, not every block.
        const bool a = patch.filterNodes[n].active.value > 0.5f;
        if (a != filterActiveLatch[n])
        {
            filterActiveLatch[n] = a;
            setupFilter(n);
        }
    }

    if (patchChanged)
        retriggerSetting = routing::clampedRound(rn.retrigger.value, 0, 3);
    handleTransportAndRetrigger();

    // The step values and the depths rarely change, and reading them all every block is not free.
    if (patchChanged)
    {
        updateLfoStorage();
        lfoDepthsAllZero = lfoDepthsZero(patch.stepLfoNodes[0]) && lfoDepthsZero(patch.stepLfoNodes[1]);
    }
    // Cleared here, but set again below while smoothing or the edit ramp runs.
    patchChanged = false;
    lfos[0].processBlock(patch.stepLfoNodes[0].rate.value);
    lfos[1].processBlock(patch.stepLfoNodes[1].rate.value);
    lfoOutputsStale = false;
    const float l1 = lfos[0].output, l2 = lfos[1].output;
    const auto &d1 = patch.stepLfoNodes[0];
    const auto &d2 = patch.stepLfoNodes[1];
    // Base value plus each LFO output times its depth: value 0.4, l1 = 0.5 at depth 0.2 and l2 at
    // depth 0 gives 0.5.
    auto modulated = [&](const Param &p, const Param &depth1, const Param &depth2) {
        return p.value + l1 * depth1.value + l2 * depth2.value;
    };

    designFilter(0, l1, l2);
    designFilter(1, l1, l2);

    // The mode is truncated into SERIAL..PARALLEL_FB_EACH; only serial mode uses the serial blend
    // parameter.
    const int m = routing::clampedTrunc(rn.mode.value, SERIAL, PARALLEL_FB_EACH);
    const bool serial = m == SERIAL;
    const float blend = modulated(serial ? rn.filterBlendSerial : rn.filterBlendParallel,
                                  d1.toFilterBlend, d2.toFilterBlend);
    const auto weights = routing::blendLaw(serial, blend);
    f1BlendRamp.setTarget(weights.w1);
    f2BlendRamp.setTarget(weights.w2);

    // The block is at rest only if all depths are zero, both pan lags stayed put and every ramp
    // reports atRest.
    bool atRest = lfoDepthsAllZero;
    OnePoleLag *lags[2] = {&pan1Lag, &pan2Lag};
    float *matrices[2] = {panMatrix1, panMatrix2};
    for (int n = 0; n < 2; ++n)
    {
        const auto &node = patch.filterNodes[n];
        const float pan = n == 0 ? modulated(node.pan, d1.toF1Pan, d2.toF1Pan)
                                 : modulated(node.pan, d1.toF2Pan, d2.toF2Pan);
        // Modulated pan from -1..1 maps to 0..1: pan 0 gives 0.5, -1 gives 0, and anything beyond
        // is clamped.
        lags[n]->setTarget(std::clamp(0.5f * pan + 0.5f, 0.f, 1.f));
        // The gains use the lag's value before this block's step, so they trail by one step.
        const auto gains = routing::panLaw(lags[n]->current);
        matrices[n][0] = gains.left;
        matrices[n][1] = gains.right;
        matrices[n][2] = 0.f;
        matrices[n][3] = 0.f;
        const float before = lags[n]->current;
        lags[n]->process();
        // Compared bit for bit: the lag counts as still only when a step leaves its value exactly
        // unchanged.
        atRest = atRest && std::bit_cast<uint32_t>(before) == std::bit_cast<uint32_t>(lags[n]->current);
    }

    // Gains are cubed after modulation, capped at the parameter's maximum.
    preGainRamp.setTarget(cubeOfNonNegative(modulated(rn.preGain, d1.toPreGain, d2.toPreGain),
                                            rn.preGain.meta.maxVal));
    noiseLevelRamp.setTarget(cubeOfUnit(modulated(rn.noiseLevel, d1.toNoise, d2.toNoise)));
    feedbackRamp.setTarget(cubeOfUnit(modulated(rn.feedback, d1.toFeedback, d2.toFeedback)));
    mixRamp.setTarget(std::clamp(modulated(rn.mix, d1.toMix, d2.toMix), 0.f, 1.f));
    postGainRamp.setTarget(cubeOfNonNegative(modulated(rn.postGain, d1.toPostGain, d2.toPostGain),
                                             rn.postGain.meta.maxVal));
    bool still = true;
    // Two separate tests over the same member-pointer list: atRest feeds the shortcut, and still
    // feeds rampsMoving.
    for (auto r : routingRamps)
    {
        atRest = atRest && (this->*r).atRest();
        still = still && (this->*r).still();
    }
    controlAtRest = atRest;
    rampsMoving = !still;

    // Keeps patchChanged set so the next block rereads retrigger and LFO storage while values are
    // still changing.
    if (smoothingHead || editRamp.active)
        patchChanged = true;
    runSmoothing();
    runEditRamp();
}

void Engine::updateDisplays() noexcept
{
    // The counter climbs to displayPeriod before a send and then restarts at 0, so with
    // displayPeriod 2 a send goes out every third block.
    if (displayCounter >= displayPeriod)
    {
        AudioToUIMsg r{};
        r.kind = AudioToUIMsg::VU_LEVELS;
        r.value = vuPeak.vuLeft;
        r.value2 = vuPeak.vuRight;
        pushToUI(r);
        sendUpdateLfo();
        displayCounter = 0;
    }
    else
    {
        ++displayCounter;
    }
}

[[gnu::always_inline]] inline void Engine::handleTransportAndRetrigger() noexcept
{
    const auto num = transport.timeSigNumerator;
    const auto den = transport.timeSigDenominator;

    const uint32_t s = transport.status;
    constexpr uint32_t running = ovk::basic_blocks::modulators::Transport::PLAYING |
                                 ovk::basic_blocks::modulators::Transport::RECORDING;
    // The LFOs restart on the edge where the transport goes from neither playing nor recording to
    // either.
    if (!(lastTransportStatus & running) && (s & running))
        restartLfos();
    lastTransportStatus = s;

    // Hosts send the same tempo and signature call after call: divide only on a change.
    const auto &c = transportSteps;
    // Tempo is compared by its bits, so even a NaN tempo matches itself and does not force a
    // recompute every block.
    if (std::bit_cast<uint64_t>(transport.tempo) != c.tempoBits || sampleRate != c.sampleRate ||
        num != c.numerator || den != c.denominator)
        updateTransportSteps();

    // Both beat positions advance by one block's worth of beats.
    transport.hostTimeInBeats += c.beatsPerBlock;
    transport.timeInBeats += c.beatsPerBlock;

    const int r = retriggerSetting;
    const double t = transport.timeInBeats;
    // Returns with retrigger off, no bar, or a position too large or NaN (fabs of NaN fails the
    // comparison).
    if (r == 3 || c.bar == 0.0 || !(std::fabs(t) < maxWholeBeat))
        return;

    const double bar = c.bar;
    // Fires once per crossing, since retriggerDone blocks repeats until it is cleared.
    if (t >= static_cast<double>(lastRetriggerBeat) + bar && !retriggerDone)
    {
        // Bars shorter than a beat retrigger on whole beats.
        const int64_t period = std::max<int64_t>(1, static_cast<int64_t>(std::ldexp(bar, r)));
        const auto beat = static_cast<int64_t>(t);
        if (beat % period == 0)
            restartLfos();
        // With the transport stopped, the bar start is moved forward here by one bar.
        if (!(s & running))
            transport.lastBarStartInBeats += bar;
        retriggerDone = true;
    }
}

void Engine::updateTransportSteps() noexcept
{
    auto &c = transportSteps;
    const auto num = transport.timeSigNumerator;
    const auto den = transport.timeSigDenominator;
    c.tempoBits = std::bit_cast<uint64_t>(transport.tempo);
    c.sampleRate = sampleRate;
    c.numerator = num;
    c.denominator = den;
    // With tempo 120, blockSize 8 and sampleRate 48000 this is 960 / 2880000, that is 1/3000 beat
    // per block.
    c.beatsPerBlock = transport.tempo * blockSize / (60.0 * sampleRate);
    // A missing time signature or an absurd tempo has no bars to follow.
    const bool saneTempo = std::isfinite(transport.tempo) && std::fabs(transport.tempo) <= maxSaneTempo;
    // The bar length is counted in quarter-note beats: 6/8 gives 3 and 7/4 gives 7.
    c.bar = num == 0 || den == 0 || !saneTempo ? 0.0 : num * 4.0 / den;
}

void Engine::designFilter(int n, float l1, float l2) noexcept
{
    using ovk::filtersplusplus::FilterModel;
    using ovk::filtersplusplus::Passband;
    using ovk::filtersplusplus::Slope;

    auto &fp = filterPayloads[n];
    // The pass-through reads no coefficients.
    if (fp.model == FilterModel::None)
        return;
    const auto &node = patch.filterNodes[n];
    const auto &d1 = patch.stepLfoNodes[0];
    const auto &d2 = patch.stepLfoNodes[1];
    const bool first = n == 0;

    // The cap doubles when oversampling and applies to the knob value only, so LFO modulation can
    // still push the cutoff past it.
    const float cap = static_cast<float>((oversampling ? 2.0 : 1.0) * maxNote);
    const float cutoff = std::min(node.cutoff.value.load(), cap) +
                         l1 * (first ? d1.toF1Cutoff : d1.toF2Cutoff).value +
                         l2 * (first ? d2.toF1Cutoff : d2.toF2Cutoff).value;
    const float resonance = node.resonance.value +
                            l1 * (first ? d1.toF1Resonance : d1.toF2Resonance).value +
                            l2 * (first ? d2.toF1Resonance : d2.toF2Resonance).value;
    float morph = node.morph.value + l1 * (first ? d1.toF1Morph : d1.toF2Morph).value +
                  l2 * (first ? d2.toF1Morph : d2.toF2Morph).value;

    // Shelves, the bell and the bipolar comb take a signed extra value: the knob's middle is zero.
    const bool bipolarExtra =
        (fp.model == FilterModel::CytomicSvf &&
         (fp.config.pt == Passband::LowShelf || fp.config.pt == Passband::Bell ||
          fp.config.pt == Passband::HighShelf)) ||
        (fp.model == FilterModel::Comb && fp.config.st == Slope::CombBipolarVariableMix);
    // Maps morph from 0..1 to -1..1, so the knob's middle (0.5) gives 0.
    if (bipolarExtra)
        morph = 2.f * morph - 1.f;

    fp.designBlock(cutoff, resonance, morph);
}

void Engine::updateLfoStorageFromTo(const Patch &patch, int i, StepLFO::Storage &storage)
{
    const auto &node = patch.stepLfoNodes[i];
    for (int s = 0; s < Patch::StepLFONode::numSteps; ++s)
        storage.data[s] = node.stepValues[s].value;
    // The step count is rounded into 1..16 before it becomes the repeat length.
    storage.repeat = static_cast<int16_t>(routing::clampedRound(node.stepCount.value, 1, 16));
    storage.smooth = node.smooth.value;
    storage.rateIsForSingleStep = true;
}

void Engine::updateLfoStorage() noexcept
{
    updateLfoStorageFromTo(patch, 0, lfoStorage[0]);
    updateLfoStorageFromTo(patch, 1, lfoStorage[1]);
}

void Engine::reassignLfos() noexcept
{
    updateLfoStorage();
    for (int b = 0; b < 2; ++b)
    {
        lfos[b].sampleRate = sampleRate;
        lfos[b].sampleRateInv = sampleRateInv;
        lfos[b].configure(&lfoStorage[b], patch.stepLfoNodes[b].rate.value, &transport);
    }
    // configure leaves the outputs current, so no refresh is pending.
    lfoOutputsStale = false;
    sendUpdateLfo();
}

void Engine::refreshLfoOutputs() noexcept
{
    // Recomputes only when a shortcut block left the outputs stale.
    if (!lfoOutputsStale)
        return;
    lfos[0].updateOutput();
    lfos[1].updateOutput();
    lfoOutputsStale = false;
}

void Engine::restartLfos() noexcept
{
    // A restart keeps the outputs of the block before it, which must be current.
    refreshLfoOutputs();
    lfos[0].restart();
    lfos[1].restart();
    sendUpdateLfo();
    // Records the whole beat of the restart, or 0 when the position is NaN or too large to convert
    // exactly.
    const double t = std::floor(transport.timeInBeats);
    lastRetriggerBeat = std::fabs(t) < maxWholeBeat ? static_cast<int64_t>(t) : 0;
}

void Engine::sendUpdateLfo() noexcept
{
    refreshLfoOutputs();
    AudioToUIMsg r{};
    // Three messages, each carrying both LFOs: id 0 holds the current steps, id 1 the phases, id 2
    // the outputs.
    r.kind = AudioToUIMsg::LFO_STATE;
    r.id = 0;
    r.value = static_cast<float>(lfos[0].currentStep());
    r.value2 = static_cast<float>(lfos[1].currentStep());
    pushToUI(r);
    r.id = 1;
    r.value = static_cast<float>(lfos[0].phase);
    r.value2 = static_cast<float>(lfos[1].phase);
    pushToUI(r);
    r.id = 2;
    r.value = lfos[0].output;
    r.value2 = lfos[1].output;
    pushToUI(r);
}
} // namespace quorvel::plenna
