/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <algorithm>
#include <array>
#include <utility>
#include <emmintrin.h>

#include "engine/engine.h"
#include "engine/routing-laws.h"
#include "ovk/basic_blocks/modulators/clap_transport.h"
#include "ovk/plugininfra/cpufeatures.h"

namespace quorvel::plenna
{
namespace
{
using FilterRun = Engine::FilterRun;

/** Filter n of the frame on one sample, run as `run` says. */
template <FilterRun run>
[[gnu::always_inline]] inline __m128 runFilter(Engine::RoutingFrame &f, int n, __m128 x)
{
    // The pass-through returns its input and keeps no state that could blow up: spare
    // the identity patch the indirect call and the check.
    if constexpr (run == FilterRun::Pass)
        return x;
    __m128 y;
    if constexpr (run == FilterRun::InlineSvf)
        y = f.svf[n].tick(x).low;
    else
        y = f.kernel[n](f.unit[n], x);
    // y * 0 is 0 for every finite value and NaN otherwise: a cheap blow-up detector.
    f.check[n] = _mm_add_ps(f.check[n], _mm_mul_ps(y, _mm_setzero_ps()));
    return y;
}

/** How the installed kernel runs within a stretch. */
FilterRun runFor(ovk::filters::QuadFilterKernel kernel)
{
    if (kernel == &ovk::filtersplusplus::offFun)
        return FilterRun::Pass;
    if (kernel == &ovk::filters::cytomic_quadform::CytomicQuad<true>)
        return FilterRun::InlineSvf;
    return FilterRun::Call;
}

/**
 * Calls fn.operator()<V...>(), each of the choices passed at run time (a bool or a
 * FilterRun) becoming one more template argument V.
 */
template <auto... V, typename F> [[gnu::always_inline]] inline void withChoices(F &&fn)
{
    fn.template operator()<V...>();
}
template <auto... V, typename F, typename... Rest>
[[gnu::always_inline]] inline void withChoices(F &&fn, FilterRun run, Rest... rest);
template <auto... V, typename F, typename... Rest>
[[gnu::always_inline]] inline void withChoices(F &&fn, bool flag, Rest... rest)
{
    if (flag)
        withChoices<V..., true>(fn, rest...);
    else
        withChoices<V..., false>(fn, rest...);
}
template <auto... V, typename F, typename... Rest>
[[gnu::always_inline]] inline void withChoices(F &&fn, FilterRun run, Rest... rest)
{
    switch (run)
    {
    case FilterRun::Pass:
        withChoices<V..., FilterRun::Pass>(fn, rest...);
        break;
    case FilterRun::InlineSvf:
        withChoices<V..., FilterRun::InlineSvf>(fn, rest...);
        break;
    case FilterRun::Call:
        withChoices<V..., FilterRun::Call>(fn, rest...);
        break;
    }
}

inline bool stereoLanesFinite(__m128 check)
{
    return (_mm_movemask_ps(_mm_cmpeq_ps(check, _mm_setzero_ps())) & 3) == 3;
}

/** Lanes 0 and 1 of `p` (a left and a right value); lanes 2 and 3 zero. */
inline __m128 loadStereo(const float *p)
{
    return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double *>(p)));
}

inline void storeStereo(float *p, __m128 v) { _mm_storel_pi(reinterpret_cast<__m64 *>(p), v); }

} // namespace

bool stereoBuffersUsable(const clap_audio_buffer_t *buffers, uint32_t count) noexcept
{
    return buffers && count >= 1 && buffers[0].channel_count >= 2 && buffers[0].data32 &&
           buffers[0].data32[0] && buffers[0].data32[1];
}

[[gnu::always_inline]] inline void Engine::takeRampValues(RoutingFrame &f) const noexcept
{
    f.preGain = _mm_set1_ps(preGainRamp.value);
    f.noiseLevel = _mm_set1_ps(noiseLevelRamp.value);
    f.blend1 = _mm_set1_ps(f1BlendRamp.value);
    f.blend2 = _mm_set1_ps(f2BlendRamp.value);
    f.feedback = _mm_set1_ps(feedbackRamp.value);
    f.postGain = _mm_set1_ps(postGainRamp.value);
    f.mix = _mm_set1_ps(mixRamp.value);
    f.dry = _mm_set1_pd(1.0 - static_cast<double>(mixRamp.value));
}

template <Engine::RoutingModes mode, bool feedbackOn, bool noiseOn, Engine::FilterRun run1,
          Engine::FilterRun run2>
[[gnu::always_inline]] inline __m128 Engine::processAudioNoOS(__m128 x, RoutingFrame &f) noexcept
{
    if (!f.running)
        return _mm_setzero_ps();

    __m128 d = _mm_mul_ps(x, f.preGain);
    if constexpr (noiseOn)
    {
        // A second-order correlated-noise stage with correlation 0: its state
        // follows the draw and its gain 1 / sqrt(1 - 0) is exactly 1.
        const float nL = rng.draw();
        const float nR = rng.draw();
        noiseFilterState[0] = noiseFilterState[1] = nL;
        noiseFilterState[2] = noiseFilterState[3] = nR;
        d = _mm_add_ps(d, _mm_mul_ps(_mm_setr_ps(nL, nR, 0.f, 0.f), f.noiseLevel));
    }

    // Filter inputs with each loop's feedback; without feedback nothing is added,
    // not even a zero (which would turn -0 into +0).
    __m128 e1 = d, e2 = d;
    if constexpr (feedbackOn)
    {
        e1 = _mm_add_ps(e1, loadStereo(&feedbackState[0]));
        e2 = _mm_add_ps(e2, loadStereo(&feedbackState[2]));
    }

    // Lanes 2 and 3 of the filters are unused: whatever they carry stays in them.
    __m128 a, b;
    if constexpr (mode == SERIAL)
    {
        a = _mm_mul_ps(runFilter<run1>(f, 0, e1), f.pan1);
        b = runFilter<run2>(f, 1, a);
    }
    else if constexpr (mode == PARALLEL)
    {
        a = _mm_mul_ps(runFilter<run1>(f, 0, e1), f.pan1);
        b = runFilter<run2>(f, 1, e1);
    }
    else if constexpr (mode == PARALLEL_FB_FILTER1)
    {
        b = runFilter<run2>(f, 1, d);
        a = _mm_mul_ps(runFilter<run1>(f, 0, e1), f.pan1);
    }
    else
    {
        a = _mm_mul_ps(runFilter<run1>(f, 0, e1), f.pan1);
        b = runFilter<run2>(f, 1, e2);
    }
    b = _mm_mul_ps(b, f.pan2);

    __m128 out = _mm_add_ps(_mm_mul_ps(f.blend1, a), _mm_mul_ps(f.blend2, b));

    if constexpr (feedbackOn)
    {
        const __m128 k = f.feedback;
        if constexpr (mode == SERIAL || mode == PARALLEL)
            storeStereo(&feedbackState[0], routing::feedbackShape(_mm_mul_ps(out, k)));
        else if constexpr (mode == PARALLEL_FB_FILTER1)
            storeStereo(&feedbackState[0], routing::feedbackShape(_mm_mul_ps(a, k)));
        else
            _mm_storeu_ps(feedbackState, routing::feedbackShape(_mm_mul_ps(_mm_movelh_ps(a, b), k)));
    }

    out = _mm_mul_ps(out, f.postGain);

    // The wet part is a single-precision product, the dry part and the sum are double.
    const __m128d wet = _mm_cvtps_pd(_mm_mul_ps(out, f.mix));
    const __m128d dry = _mm_mul_pd(_mm_cvtps_pd(x), f.dry);
    out = _mm_cvtpd_ps(_mm_add_pd(wet, dry));

    // In this operand order a NaN passes through the clip, as it does through std::clamp.
    return _mm_min_ps(_mm_set1_ps(2.5f), _mm_max_ps(_mm_set1_ps(-2.5f), out));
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
        stereoBuffersUsable(process->audio_inputs, process->audio_inputs_count) &&
                stereoBuffersUsable(process->audio_outputs, process->audio_outputs_count)
            ? process->frames_count
            : 0;
    // Channel pointers read once: the output stores could otherwise alias them.
    const float *inL = frames ? process->audio_inputs[0].data32[0] : nullptr;
    const float *inR = frames ? process->audio_inputs[0].data32[1] : nullptr;
    float *outLeft = frames ? process->audio_outputs[0].data32[0] : nullptr;
    float *outRight = frames ? process->audio_outputs[0].data32[1] : nullptr;

    // One stretch of samples within a control block: no test of the block position,
    // and the ramps advanced only in the instance for moving ramps. The channel pointers
    // are copied in, so that they stay in registers across the kernel calls; a filter run
    // inline has its state taken into the frame before the stretch and put back after.
    auto stretch = [this, inL, inR, outLeft, outRight]<bool rampsMove, FilterRun run1, FilterRun run2>
                   __attribute__((always_inline))(
                       uint32_t from, uint32_t to, RoutingFrame &f) {
        auto loadInline = [&f]<FilterRun run>(int n) {
            if constexpr (run == FilterRun::InlineSvf)
                f.svf[n] = ovk::filters::cytomic_quadform::SvfRun::load(*f.unit[n]);
        };
        auto storeInline = [&f]<FilterRun run>(int n) {
            if constexpr (run == FilterRun::InlineSvf)
                f.svf[n].store(*f.unit[n]);
        };
        loadInline.template operator()<run1>(0);
        loadInline.template operator()<run2>(1);
        for (uint32_t i = from; i < to; ++i)
        {
            if constexpr (!oversample)
            {
                const __m128 y =
                    processAudioNoOS<mode, feedbackOn, noiseOn, run1, run2>(_mm_setr_ps(inL[i], inR[i], 0.f, 0.f), f);
                outLeft[i] = _mm_cvtss_f32(y);
                outRight[i] = _mm_cvtss_f32(_mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));
                if constexpr (rampsMove)
                {
#pragma GCC unroll 8
                    for (auto r : routingRamps)
                        (this->*r).advance();
                    takeRampValues(f);
                }
            }
            else
            {
                float a1L, a1R, a2L, a2R, outL, outR;
                upsampler.upsample(inL[i], inR[i], a1L, a1R, a2L, a2R);
                alignas(16) float b1[4], b2[4];
                // One of the two samples at the doubled rate; ramps move half a step each.
                auto halfStep = [&](float aL, float aR, float *b) {
                    _mm_store_ps(b, processAudioNoOS<mode, feedbackOn, noiseOn, run1, run2>(
                                        _mm_setr_ps(aL, aR, 0.f, 0.f), f));
                    if constexpr (rampsMove)
                    {
#pragma GCC unroll 8
                        for (auto r : routingRamps)
                            (this->*r).advanceHalf();
                        takeRampValues(f);
                    }
                };
                halfStep(a1L, a1R, b1);
                halfStep(a2L, a2R, b2);
                downsampler.downsample(b1[0], b1[1], b2[0], b2[1], outL, outR);
                outputCheck += (outL + outR) * 0.f;
                outLeft[i] = outL;
                outRight[i] = outR;
            }
        }
        storeInline.template operator()<run1>(0);
        storeInline.template operator()<run2>(1);
    };

    // The frame holds until a full control block or a recovery may have changed what it
    // read; quiet control blocks leave the ramps, pans, kernels and running state alone.
    RoutingFrame f;
    auto takeFrame = [this, &f] {
        f.running = audioRunning;
        takeRampValues(f);
        f.pan1 = _mm_loadu_ps(panMatrix1);
        f.pan2 = _mm_loadu_ps(panMatrix2);
        for (int n = 0; n < 2; ++n)
        {
            f.kernel[n] = filterPayloads[n].kernel;
            f.unit[n] = &filterPayloads[n].unitState;
        }
    };
    takeFrame();
    f.check[0] = filterOutputCheck[0];
    f.check[1] = filterOutputCheck[1];

    // A local position stays in a register; the caller's copy is written once at the end.
    uint64_t pos = blockPos;
    for (uint32_t i = 0; i < frames;)
    {
        if (pos == 0)
        {
            // What the main thread sent (a whole patch, say) lands before the host's
            // events of this control block: the host's value is the newer one.
            if (!mainToAudio.empty())
                processUIQueue(process->out_events);
            while (pending && pending->time <= i)
                applyPending();
            // One test for the usual case: both filters' outputs and the feedback finite.
            const __m128 zero = _mm_setzero_ps();
            const __m128 outputs = _mm_movelh_ps(f.check[0], f.check[1]);
            const __m128 all = _mm_add_ps(outputs, _mm_mul_ps(_mm_loadu_ps(feedbackState), zero));
            bool frameStale = false;
            if (_mm_movemask_ps(_mm_cmpeq_ps(all, zero)) != 0xF || !(outputCheck == 0.f))
            {
                filterOutputCheck[0] = f.check[0];
                filterOutputCheck[1] = f.check[1];
                recoverFromNonFinite();
                f.check[0] = f.check[1] = zero;
                frameStale = true;
            }
            if (processControl(process->out_events) || frameStale)
                takeFrame();
        }

        // The rest of the control block, or of the call.
        const uint32_t end = std::min(frames, i + static_cast<uint32_t>(blockSize - pos));
        // How each filter runs holds for the stretch: no per-sample test.
        withChoices(
            [&]<bool rampsMove, FilterRun run1, FilterRun run2> {
                stretch.template operator()<rampsMove, run1, run2>(i, end, f);
            },
            rampsMoving, runFor(f.kernel[0]), runFor(f.kernel[1]));
        if (editorAttached)
            for (uint32_t k = i; k < end; ++k)
                vuPeak.process(outLeft[k], outRight[k]);
        pos = (pos + (end - i)) & 7;
        i = end;
    }
    blockPos = pos;
    filterOutputCheck[0] = f.check[0];
    filterOutputCheck[1] = f.check[1];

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
        clearHalfBandFilters();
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
    takeOversampleSetting();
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
