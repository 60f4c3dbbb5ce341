/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <utility>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "ovk/filters/QuadFilterUnitState.h"

namespace ovk::filters
{
/** How a response is measured; the defaults are what the editor uses. */
struct FilterPlotParameters
{
    /** Rate the sweep runs and the filter is designed at, Hz. */
    float sampleRate{96000.f};
    /** Sweep start and end, Hz. */
    float freqStart{20.f};
    float freqEnd{20000.f};
    /** Peak amplitude of the sweep: nonlinear models are measured at this level. */
    float inputAmplitude{0.70710677f};
    /** Smoothing width: above 1 a bin ratio, else the ratio is sqrt(2^smoothingPower). */
    float smoothingPower{1.f / 36.f};
};

/**
 * Measures a filter configuration's magnitude response by running an
 * exponential sine sweep through the very kernel and coefficient design the
 * engine uses. One plotter serves one thread at a time (the editor gives each
 * response curve's worker its own); plotters on different threads share only
 * read-only tables. Allocates per call: never use it on the audio thread.
 */
class FilterPlotter
{
  public:
    /** order: log2 of the sweep length and transform size (the editor uses 14). */
    explicit FilterPlotter(int order);

    /**
     * Returns (frequencies in Hz, smoothed response in dB), each N/2 + 1 long,
     * spaced sampleRate / (N + 2) apart. cutoff is a note relative to A 440,
     * resonance 0..1, extra the already-mapped morph value. The floor is
     * -100 dB, also for points the filter leaves silent or non-finite. A pair
     * without a kernel plots as a pass-through.
     */
    std::pair<std::vector<float>, std::vector<float>>
    plotFilterMagnitudeResponse(FilterType type, FilterSubType subType, float cutoff, float resonance, float extra,
                                const FilterPlotParameters &parameters);

    /** The floor of every plot, dB. */
    static constexpr float floorDb = -100.f;

  private:
    juce::dsp::FFT fft;
    int size;
};
} // namespace ovk::filters
