/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Cost of one four-lane kernel sample for every configuration of every model
// (205 in all), and of one coefficient design. Each kernel advances its
// coefficients every sample whether or not a glide is in progress, so a
// settled design costs the same.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ovk/filters/comb.h"
#include "ovk/filtersplusplus/filter_payload.h"
#include "ovk/filtersplusplus/models.h"

namespace
{
using namespace ovk::filtersplusplus;

// Every kernel is prepared at 48 kHz, so per-sample costs match the engine's rate.
constexpr double sampleRate = 48000.0;
// Each timed iteration runs 1024 samples, which spreads the benchmark loop's own overhead; the
// counters below divide by it again.
constexpr int samplesPerIteration = 1024;

// Owns four lanes of comb delay memory together with the payload that works in it; memory is
// declared first, so it exists before the constructor body hands out pointers into it and is
// destroyed after the payload.
struct Slot
{
    Slot(FilterModel model, const ModelConfig &config)
        : memory(4 * ovk::filters::combDelayBufferFloats), payload(std::make_unique<details::FilterPayload>())
    {
        // Lane k gets its own slice: lane 2, for instance, starts 2 × combDelayBufferFloats floats
        // into memory.
        float *lines[4];
        for (int k = 0; k < 4; ++k)
            lines[k] = memory.data() + k * ovk::filters::combDelayBufferFloats;
        payload->prepare(model, config, sampleRate, 1, lines);
        // One fixed design before any timing, so every configuration starts from the same
        // coefficients.
        payload->designBlock(12.f, 0.5f, 0.3f);
    }

    std::vector<float> memory;
    std::unique_ptr<details::FilterPayload> payload;
};

/** Stereo noise in lanes 0 and 1, lanes 2 and 3 silent, as the engine feeds a filter. */
std::vector<float> noiseInput()
{
    // Seed 1 gives every configuration and every run the same input.
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    // Interleaved by sample: sample i fills floats 4i to 4i+3, one per lane, and lanes 2 and 3
    // keep their zero fill.
    std::vector<float> in(4 * samplesPerIteration, 0.f);
    for (int i = 0; i < samplesPerIteration; ++i)
    {
        in[4 * i] = u(rng);
        in[4 * i + 1] = u(rng);
    }
    return in;
}

void kernelSample(benchmark::State &state, FilterModel model, ModelConfig config)
{
    Slot slot(model, config);
    // Built outside the timed loop, so random number generation is not measured.
    const auto in = noiseInput();
    auto &p = *slot.payload;
    for (auto _ : state)
    {
        for (int i = 0; i < samplesPerIteration; ++i)
            benchmark::DoNotOptimize(p.process(_mm_loadu_ps(&in[4 * i])));
    }
    state.SetItemsProcessed(state.iterations() * samplesPerIteration);
    // A rate gives samples per second, and kInvert turns it into seconds per sample: 1e6 samples
    // in 0.01 s is 1e8 per second, or 10 ns each.
    state.counters["ns_per_sample"] = benchmark::Counter(
        (double)state.iterations() * samplesPerIteration,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void coefficientDesign(benchmark::State &state)
{
    Slot slot(FilterModel::KestroClassic, {Passband::LowPass, Slope::Slope24, DriveMode::Clean});
    float note = 0.f;
    for (auto _ : state)
    {
        // Calls the first maker directly, with the type and subtype that the Slot's prepare stored
        // in the payload.
        slot.payload->makers[0].designCoefficients(slot.payload->filterType, slot.payload->filterSubType, note,
                                                   0.5f, 0.f);
        // Steps by 0.37 and wraps to -30 once it passes 60 (60.05 becomes -30), so successive
        // designs see changing input.
        note = note > 60.f ? -30.f : note + 0.37f;
        // Makes the written coefficients count as observed.
        benchmark::ClobberMemory();
    }
}

void registerAll()
{
    // Registered at run time because the configuration list comes from
    // availableModelConfigurations.
    for (auto model : {FilterModel::KestroClassic, FilterModel::KestroLadder, FilterModel::CytomicSvf,
                       FilterModel::K35, FilterModel::DiodeLadder, FilterModel::Obxd4Pole, FilterModel::Obxd2Pole,
                       FilterModel::ObxdXpander, FilterModel::VintageLadder, FilterModel::CutoffWarp,
                       FilterModel::ResonanceWarp, FilterModel::TriPole, FilterModel::Comb,
                       FilterModel::SampleAndHold})
        for (const auto &config : details::FilterPayload::availableModelConfigurations(model, true))
        {
            std::string name = toString(model) + " [" + config.toString() + "]";
            benchmark::RegisterBenchmark(name.c_str(), kernelSample, model, config);
        }
    benchmark::RegisterBenchmark("Coefficient design (Kestro Classic Lowpass 24 dB Clean)", coefficientDesign);
}
} // namespace

int main(int argc, char **argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
