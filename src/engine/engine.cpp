/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <chrono>
#include <cmath>

#include "engine/engine.h"
#include "ovk/plugininfra/cpufeatures.h"
#include "ovk/plugininfra/log.h"

namespace quorvel::plenna
{
Engine::Engine()
{
    rng.seed(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    updateLfoStorage();
    heldName = names.keep(patch.name);
    publishSaveSetup();
}

Engine::~Engine() { diagnostics.print(); }

void Engine::setSampleRate(double sr)
{
    sampleRate = sr;
    sampleRateInv = 1.0 / sr;
    patchChanged = true;

    // A glide cut short by deactivation ends where it was going: that is what the host
    // and a save have read since it started.
    landGlides();

    // A host value glides over 1/750 s, whatever the rate.
    const auto smoothRate = static_cast<float>(1.0 / (sr * (1.0 / 750.0) * (1.0 / blockSize)));
    for (auto &[id, p] : patch.paramMap)
    {
        p->smoothRate = smoothRate;
        p->smoothCurrent = p->value;
        p->smoothTarget = p->value;
        p->smoothStep = 0.f;
        p->smoothActive = false;
        p->smoothNext = nullptr;
        p->smoothPrev = nullptr;
    }
    smoothingHead = nullptr;
    smoothingCount = 0;

    vuPeak.setSampleRate(sr);

    AudioToUIMsg rate{};
    rate.kind = AudioToUIMsg::SAMPLE_RATE_CHANGED;
    rate.value = static_cast<float>(sr);
    pushToUI(rate);

    maxNote = 12.0 * std::log2(0.495 * sr / 440.0);

    reassignLfos();
    sendUpdateLfo();

    // The patch's own path from the first call on, and nothing of the sound from before
    // the deactivation: the filters' set-up below clears them and the feedback.
    oversampling = patch.routingNode.oversample.value > 0.5f;
    clearHalfBandFilters();
    setupFilter(0);
    setupFilter(1);

    // 25 ms at the control-block rate.
    const double d = -2.0 * M_PI / (sr * 0.025 * 0.125);
    for (auto *lag : {&pan1Lag, &pan2Lag})
    {
        lag->newWeight = static_cast<float>(1.0 - std::exp(d));
        lag->oldWeight = 1.f - lag->newWeight;
    }
}

void Engine::setupFilter(int n) noexcept
{
    using ovk::filtersplusplus::FilterModel;
    using ovk::filtersplusplus::ModelConfig;

    const auto &node = patch.filterNodes[n];
    const bool active = filterActiveLatch[n];
    const FilterModel model = active ? node.filterModel : FilterModel::None;
    const ModelConfig config = active ? node.filterConfig : ModelConfig{};

    auto &fp = filterPayloads[n];
    float *const lines[4] = {filterDelayMemory[n][0], filterDelayMemory[n][1],
                             filterDelayMemory[n][2], filterDelayMemory[n][3]};
    if (!fp.prepare(model, config, sampleRate, oversampling ? 2 : 1, lines))
    {
        PLENNA_ENGINE_LOG(*this, "Failed to prepare filter instance");
        fp.kernel = ovk::filtersplusplus::offFun;
    }

    for (auto &f : feedbackState)
        f = 0.f;
}

void Engine::restartFilters() noexcept
{
    setupFilter(0);
    setupFilter(1);
    refreshLfoOutputs();
    designFilter(0, lfos[0].output, lfos[1].output);
    designFilter(1, lfos[0].output, lfos[1].output);
}

void Engine::clearSound() noexcept
{
    ovk::plugininfra::cpufeatures::FPUStateGuard guard;
    // Setting the filters up again clears their registers, delay lines and the feedback.
    restartFilters();
    clearHalfBandFilters();
    filterOutputCheck[0] = filterOutputCheck[1] = _mm_setzero_ps();
}

void Engine::takeOversampleSetting() noexcept
{
    // The setting, not the value: a host value glides over a few control blocks, yet a
    // switch has no way between its two states to take.
    const bool o = patch.routingNode.oversample.setting() > 0.5f;
    if (o == oversampling)
        return;
    ovk::plugininfra::cpufeatures::FPUStateGuard guard;
    oversampling = o;
    clearHalfBandFilters();
    restartFilters();
}

void Engine::clearHalfBandFilters() noexcept
{
    upsampler.reset();
    downsampler.reset();
    outputCheck = 0.f;
}
} // namespace quorvel::plenna
