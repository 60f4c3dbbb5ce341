/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// Cost of one magnitude-response plot at the editor's settings (order 14,
// 96 kHz), one per model, each with the model's most expensive kernel. The
// editor's curve worker plots at most 60 times a second, so every plot must
// stay well below 16 ms.

#include <benchmark/benchmark.h>

#include "ovk/filters/plotter.h"

namespace
{
using ovk::filters::FilterType;

struct ModelPlot
{
    const char *name;
    FilterType type;
    ovk::filters::FilterSubType subType;
};

// Per model the configuration whose kernel does the most work per sample.
constexpr ModelPlot plots[] = {
    {"Kestro Classic (Lowpass 24 dB Driven)", FilterType::LowPass24, 1},
    {"Kestro Ladder (24 dB)", FilterType::LowPassLadder, 3},
    {"Fast SVF (Bell)", FilterType::CytomicSvf, 6},
    {"K35 (Highpass Continuous)", FilterType::K35HighPass, 5},
    {"Diode Ladder (24 dB)", FilterType::DiodeLadder, 3},
    {"OB-Xd 4-pole (Morph)", FilterType::Obxd4Pole, 5},
    {"OB-Xd 2-pole (Bandpass Pushed)", FilterType::ObxdBandPass2Pole, 1},
    {"OB-Xd Xpander (Phaser+LP)", FilterType::ObxdXpander, 14},
    {"Vintage Ladder (Runge-Kutta Compensated)", FilterType::VintageLadder, 1},
    {"Cutoff Warp (Lowpass OJD 4 Stage)", FilterType::CutoffWarpLowPass, 11},
    {"Resonance Warp (Lowpass tanh 4 Stage)", FilterType::ResonanceWarpLowPass, 3},
    {"Tri-pole (High/High/High Third)", FilterType::TriPole, 11},
    {"Comb (Bipolar, Variable Mix)", FilterType::CombPositive, 6},
    {"Sample & Hold", FilterType::SampleAndHold, 0},
};

void plot(benchmark::State &state, ModelPlot p)
{
    ovk::filters::FilterPlotter plotter(14);
    ovk::filters::FilterPlotParameters parameters;
    for (auto _ : state)
        benchmark::DoNotOptimize(plotter.plotFilterMagnitudeResponse(p.type, p.subType, 12.f, 0.7f, 0.5f, parameters));
    state.counters["plots_per_second"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

int main(int argc, char **argv)
{
    for (const auto &p : plots)
        benchmark::RegisterBenchmark(p.name, plot, p)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
