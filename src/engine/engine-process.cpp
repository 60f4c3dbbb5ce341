/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <algorithm>
#include <array>
#include <utility>

#include "engine/engine.h"
#include "engine/routing-laws.h"
#include "ovk/basic_blocks/modulators/clap_transport.h"
#include "ovk/plugininfra/cpufeatures.h"

namespace quorvel::plenna
{
namespace
{
/** Lanes 0 and 1 (left, right) of a four-lane sample. */
struct StereoLanes
{
    float l, r;
};

[[gnu::always_inline]] inline StereoLanes
runFilter(ovk::filtersplusplus::details::FilterPayload &fp, float l, float r, __m128 &nonFiniteCheck)
{
    const __m128 x = _mm_set_ps(0.f, 0.f, r, l);
    // The pass-through returns its input: spare the identity patch the indirect call.
    const __m128 y = fp.kernel == &ovk::filtersplusplus::offFun ? x : fp.kernel(&fp.unitState, x);
    // y * 0 is 0 for every finite value and NaN otherwise: a cheap blow-up detector.
    nonFiniteCheck = _mm_add_ps(nonFiniteCheck, _mm_mul_ps(y, _mm_setzero_ps()));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, y);
    return {lanes[0], lanes[1]};
}

inline bool stereoLanesFinite(__m128 check)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, check);
    return lanes[0] == 0.f && lanes[1] == 0.f;
}

bool buffersUsable(const clap_audio_buffer_t *buffers, uint32_t count)
{
    return buffers && count >= 1 && buffers[0].channel_count >= 2 && buffers[0].data32 &&
           buffers[0].data32[0] && buffers[0].data32[1];
}
} // namespace

template <Engine::RoutingModes mode, bool feedbackOn, bool noiseOn>
[[gnu::always_inline]] inline void Engine::processAudioNoOS(float inL, float inR, float &outL,
                                                            float &outR) noexcept
{
    if (!audioRunning)
    {
        outL = 0.f;
        outR = 0.f;
        return;
    }

    float dL = inL * preGainRamp.value;
    float dR = inR * preGainRamp.value;
    if constexpr (noiseOn)
    {
        // A second-order correlated-noise stage with correlation 0: its state
        // follows the draw and its gain 1 / sqrt(1 - 0) is exactly 1.
        const float nL = rng.draw();
        const float nR = rng.draw();
        noiseFilterState[0] = noiseFilterState[1] = nL;
        noiseFilterState[2] = noiseFilterState[3] = nR;
        dL += nL * noiseLevelRamp.value;
        dR += nR * noiseLevelRamp.value;
    }

    // Filter inputs with each loop's feedback; without feedback nothing is added,
    // not even a zero (which would turn -0 into +0).
    float e1L = dL, e1R = dR, e2L = dL, e2R = dR;
    if constexpr (feedbackOn)
    {
        e1L += feedbackState[0];
        e1R += feedbackState[1];
        e2L += feedbackState[2];
        e2R += feedbackState[3];
    }

    auto &f1 = filterPayloads[0];
    auto &f2 = filterPayloads[1];
    StereoLanes a, b;
    if constexpr (mode == SERIAL)
    {
        a = runFilter(f1, e1L, e1R, filterOutputCheck[0]);
        a = {a.l * panMatrix1[0], a.r * panMatrix1[1]};
        b = runFilter(f2, a.l, a.r, filterOutputCheck[1]);
    }
    else if constexpr (mode == PARALLEL)
    {
        a = runFilter(f1, e1L, e1R, filterOutputCheck[0]);
        a = {a.l * panMatrix1[0], a.r * panMatrix1[1]};
        b = runFilter(f2, e1L, e1R, filterOutputCheck[1]);
    }
    else if constexpr (mode == PARALLEL_FB_FILTER1)
    {
        b = runFilter(f2, dL, dR, filterOutputCheck[1]);
        a = runFilter(f1, e1L, e1R, filterOutputCheck[0]);
        a = {a.l * panMatrix1[0], a.r * panMatrix1[1]};
    }
    else
    {
        a = runFilter(f1, e1L, e1R, filterOutputCheck[0]);
        a = {a.l * panMatrix1[0], a.r * panMatrix1[1]};
        b = runFilter(f2, e2L, e2R, filterOutputCheck[1]);
    }
    b = {b.l * panMatrix2[0], b.r * panMatrix2[1]};

    const float w1 = f1BlendRamp.value, w2 = f2BlendRamp.value;
    float oL = w1 * a.l + w2 * b.l;
    float oR = w1 * a.r + w2 * b.r;

    if constexpr (feedbackOn)
    {
        const float k = feedbackRamp.value;
        if constexpr (mode == SERIAL || mode == PARALLEL)
        {
            feedbackState[0] = routing::feedbackShape(oL * k);
            feedbackState[1] = routing::feedbackShape(oR * k);
        }
        else
        {
            feedbackState[0] = routing::feedbackShape(a.l * k);
            feedbackState[1] = routing::feedbackShape(a.r * k);
            if constexpr (mode == PARALLEL_FB_EACH)
            {
                feedbackState[2] = routing::feedbackShape(b.l * k);
                feedbackState[3] = routing::feedbackShape(b.r * k);
            }
        }
    }

    oL *= postGainRamp.value;
    oR *= postGainRamp.value;

    const float m = mixRamp.value;
    const double dry = 1.0 - static_cast<double>(m);
    oL = static_cast<float>(static_cast<double>(oL * m) + static_cast<double>(inL) * dry);
    oR = static_cast<float>(static_cast<double>(oR * m) + static_cast<double>(inR) * dry);

    outL = std::clamp(oL, -2.5f, 2.5f);
    outR = std::clamp(oR, -2.5f, 2.5f);
}

template <Engine::RoutingModes mode, bool feedbackOn, bool noiseOn, bool oversample>
void Engine::processForRouting(const clap_process_t *process, uint64_t &blockPos,
                               InputEventHandler &handleEvent) noexcept
{
    ovk::plugininfra::cpufeatures::FPUStateGuard guard;
    retriggerDone = false;
    ovk::basic_blocks::modulators::fromClapTransport(transport, process->transport);

    const auto *inEvents = process->in_events;
    const uint32_t eventCount = inEvents ? inEvents->size(inEvents) : 0;
    const clap_event_header_t *pending = eventCount > 0 ? inEvents->get(inEvents, 0) : nullptr;
    uint32_t nextEvent = 1;
    auto applyPending = [&] {
        handleEvent(pending);
        pending = nextEvent < eventCount ? inEvents->get(inEvents, nextEvent++) : nullptr;
    };

    // A host that hands no usable stereo buffers gets its events and nothing else.
    const uint32_t frames =
        buffersUsable(process->audio_inputs, process->audio_inputs_count) &&
                buffersUsable(process->audio_outputs, process->audio_outputs_count)
            ? process->frames_count
            : 0;
    // Channel pointers read once: the output stores could otherwise alias them.
    const float *inL = frames ? process->audio_inputs[0].data32[0] : nullptr;
    const float *inR = frames ? process->audio_inputs[0].data32[1] : nullptr;
    float *outLeft = frames ? process->audio_outputs[0].data32[0] : nullptr;
    float *outRight = frames ? process->audio_outputs[0].data32[1] : nullptr;

    // A local position stays in a register; the caller's copy is written once at the end.
    uint64_t pos = blockPos;
    for (uint32_t i = 0; i < frames; ++i)
    {
        if (pos == 0)
        {
            while (pending && pending->time <= i)
                applyPending();
            recoverFromNonFinite();
            processControl(process->out_events);
        }

        const float sL = inL[i], sR = inR[i];
        float outL, outR;
        if constexpr (!oversample)
        {
            processAudioNoOS<mode, feedbackOn, noiseOn>(sL, sR, outL, outR);
#pragma GCC unroll 8
            for (auto r : routingRamps)
                (this->*r).advance();
        }
        else
        {
            float a1L, a1R, a2L, a2R, b1L, b1R, b2L, b2R;
            upsampler.upsample(sL, sR, a1L, a1R, a2L, a2R);
            processAudioNoOS<mode, feedbackOn, noiseOn>(a1L, a1R, b1L, b1R);
#pragma GCC unroll 8
            for (auto r : routingRamps)
                (this->*r).advanceHalf();
            processAudioNoOS<mode, feedbackOn, noiseOn>(a2L, a2R, b2L, b2R);
#pragma GCC unroll 8
            for (auto r : routingRamps)
                (this->*r).advanceHalf();
            downsampler.downsample(b1L, b1R, b2L, b2R, outL, outR);
            outputCheck += (outL + outR) * 0.f;
        }
        outLeft[i] = outL;
        outRight[i] = outR;

        if (editorAttached)
            vuPeak.process(outL, outR);
        pos = (pos + 1) & 7;
    }
    blockPos = pos;

    while (pending)
        applyPending();
}

void Engine::recoverFromNonFinite() noexcept
{
    for (int n = 0; n < 2; ++n)
    {
        // The pass-through keeps no state: a non-finite input just went through it.
        const auto &fp = filterPayloads[n];
        const bool stateful = fp.ready && fp.model != ovk::filtersplusplus::FilterModel::None;
        if (stateful && !stereoLanesFinite(filterOutputCheck[n]))
            setupFilter(n);
        filterOutputCheck[n] = _mm_setzero_ps();
    }
    if (!(outputCheck == 0.f))
    {
        upsampler.reset();
        downsampler.reset();
    }
    outputCheck = 0.f;
    for (auto &f : feedbackState)
        if (!std::isfinite(f))
            f = 0.f;
}

namespace
{
using LoopFn = void (Engine::*)(const clap_process_t *, uint64_t &,
                                Engine::InputEventHandler &) noexcept;

/** Index bits, high to low: mode (2 bits), feedback, noise, oversampling. */
template <size_t I> constexpr LoopFn loopFor()
{
    return &Engine::processForRouting<static_cast<Engine::RoutingModes>(I >> 3), (I & 4) != 0,
                                      (I & 2) != 0, (I & 1) != 0>;
}

template <size_t... I> constexpr std::array<LoopFn, sizeof...(I)> makeLoops(std::index_sequence<I...>)
{
    return {loopFor<I>()...};
}

constexpr auto loops = makeLoops(std::make_index_sequence<32>());
} // namespace

clap_process_status Engine::process(const clap_process_t *process, uint64_t &blockPos,
                                    InputEventHandler handleEvent) noexcept
{
    const auto &rn = patch.routingNode;
    // A mode outside the parameter's range (a host or message value) is clamped
    // rather than leaving the call without a loop.
    const auto mode =
        static_cast<size_t>(routing::clampedRound(rn.mode.value, SERIAL, PARALLEL_FB_EACH));
    const bool feedbackOn = rn.feedbackPower.value > 0.5f;
    const bool noiseOn = rn.noisePower.value > 0.5f;
    const size_t index = mode << 3 | (feedbackOn ? 4u : 0u) | (noiseOn ? 2u : 0u) |
                         (oversampling ? 1u : 0u);
    (this->*loops[index])(process, blockPos, handleEvent);
    return CLAP_PROCESS_CONTINUE;
}
} // namespace quorvel::plenna
