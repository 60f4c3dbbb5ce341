/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Real-time factor of the engine (seconds of audio per CPU second) at 48 kHz in
// 256-frame blocks, for the default patch, the identity patch, a typical patch, an
// LFO-modulated patch and the worst case. The machine is shared: by default every
// case runs several times, interleaved with the others, and the median is the figure
// to read (further benchmark flags on the command line are passed on).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace
{
using quorvel::plenna::Engine;
using ovk::filtersplusplus::FilterModel;
using ovk::filtersplusplus::ModelConfig;

constexpr double sampleRate = 48000.0;
constexpr uint32_t blockFrames = 256;

enum class Patch
{
    Identity,
    Typical,
    Worst,
    /** A fresh instance: one 12 dB low-pass, nothing modulated. */
    Default,
    LfoModulated
};

void setFilter(Engine &e, int n, FilterModel model, ModelConfig config)
{
    e.patch.filterNodes[n].filterModel = model;
    e.patch.filterNodes[n].filterConfig = config;
    e.setupFilter(n);
}

ModelConfig lastConfig(FilterModel model)
{
    return ovk::filtersplusplus::details::FilterPayload::availableModelConfigurations(model, true)
        .back();
}

void configure(Engine &e, Patch patch)
{
    auto p = [&](uint32_t id) -> quorvel::plenna::Param & { return *e.patch.paramMap.at(id); };
    switch (patch)
    {
    case Patch::Identity:
        setFilter(e, 0, FilterModel::None, {});
        break;
    case Patch::Typical:
        // The default low-pass, swept by step LFO 1.
        p(501).value = 0.5f;
        p(5020).value = 24.f;
        break;
    case Patch::Worst:
        // The costliest kernels (tri-pole and OB-Xd Xpander) in "Par / FB Each" with
        // feedback, noise and oversampling, both modulated by both LFOs.
        setFilter(e, 0, FilterModel::TriPole, lastConfig(FilterModel::TriPole));
        setFilter(e, 1, FilterModel::ObxdXpander, lastConfig(FilterModel::ObxdXpander));
        p(3).value = 3.f;
        p(1001).value = 1.f;
        p(1000).value = 0.5f;
        p(1008).value = 1.f;
        p(7).value = 0.1f;
        p(1009).value = 1.f;
        for (uint32_t base : {5020u, 5220u})
        {
            p(base + 0).value = 12.f;
            p(base + 5).value = 12.f;
            p(base + 1).value = 0.3f;
        }
        break;
    case Patch::Default:
        break;
    case Patch::LfoModulated:
        // Step LFO 1 with moving steps sweeps filter 1's cutoff, resonance and pan.
        for (uint32_t s = 0; s < 16; ++s)
            p(5100 + s).value = ((s * 7) % 11) / 5.f - 1.f;
        p(5020).value = 24.f;
        p(5021).value = 0.4f;
        p(5023).value = 0.8f;
        break;
    }
}

void realTimeFactor(benchmark::State &state)
{
    auto engine = std::make_unique<Engine>();
    engine->setSampleRate(sampleRate);
    configure(*engine, static_cast<Patch>(state.range(0)));

    std::vector<float> inL(blockFrames), inR(blockFrames), outL(blockFrames), outR(blockFrames);
    uint32_t seed = 1;
    for (uint32_t i = 0; i < blockFrames; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        inL[i] = static_cast<float>(seed >> 8) / 8388608.f - 1.f;
        inR[i] = -inL[i];
    }
    float *ins[2] = {inL.data(), inR.data()};
    float *outs[2] = {outL.data(), outR.data()};
    clap_audio_buffer_t in{}, out{};
    in.data32 = ins;
    in.channel_count = 2;
    out.data32 = outs;
    out.channel_count = 2;
    clap_input_events_t noEvents{};
    noEvents.size = [](const clap_input_events_t *) { return 0u; };
    noEvents.get = [](const clap_input_events_t *, uint32_t) -> const clap_event_header_t * {
        return nullptr;
    };
    clap_output_events_t sink{};
    sink.try_push = [](const clap_output_events_t *, const clap_event_header_t *) { return true; };
    clap_process_t process{};
    process.frames_count = blockFrames;
    process.audio_inputs = &in;
    process.audio_outputs = &out;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = &noEvents;
    process.out_events = &sink;

    uint64_t blockPos = 0;
    auto ignore = [](const clap_event_header_t *) {};
    // The first call switches oversampling on; measure the steady state.
    engine->process(&process, blockPos, ignore);
    for (auto _ : state)
    {
        engine->process(&process, blockPos, ignore);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * blockFrames / sampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(realTimeFactor)
    ->ArgName("patch")
    ->Arg(static_cast<int>(Patch::Identity))
    ->Arg(static_cast<int>(Patch::Typical))
    ->Arg(static_cast<int>(Patch::Worst))
    ->Arg(static_cast<int>(Patch::Default))
    ->Arg(static_cast<int>(Patch::LfoModulated))
    ->MeasureProcessCPUTime();
} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv, argv + argc);
    args.insert(args.begin() + 1, {"--benchmark_repetitions=7",
                                   "--benchmark_enable_random_interleaving=true",
                                   "--benchmark_report_aggregates_only=true"});
    std::vector<char *> ptrs;
    for (auto &a : args)
        ptrs.push_back(a.data());
    int n = static_cast<int>(ptrs.size());
    benchmark::Initialize(&n, ptrs.data());
    if (benchmark::ReportUnrecognizedArguments(n, ptrs.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
