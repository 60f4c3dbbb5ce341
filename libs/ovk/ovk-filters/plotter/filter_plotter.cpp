/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/plotter.h"
#include "ovk/filters/FilterCoefficientMaker.h"
#include "ovk/filters/comb.h"
#include "ovk/filters/kernel_selection.h"

#include <algorithm>
#include <cmath>

namespace ovk::filters
{
// size is the transform length 2^order: order 12 gives 4096 input samples and 2049 output bins.
FilterPlotter::FilterPlotter(int order) : fft(order), size(1 << order) {}

namespace
{
/** Runs x through the configured kernel from rest, lane 0 only. */
std::vector<float> runKernel(QuadFilterKernel kernel, const BasicCoefficientMaker &maker, float sampleRate,
                             const std::vector<float> &x)
{
    // Value-initialised, so the kernel starts from rest on every call.
    QuadFilterUnitState unit{};
    // Every lane gets lane 0's design. For the maker built below, a single design from reset
    // leaves the deltas at zero, so the coefficients stay fixed for the whole run.
    for (int k = 0; k < numCoefficients; ++k)
    {
        unit.coefficients[k] = _mm_set1_ps(maker.coefficients[k]);
        unit.coefficientDeltas[k] = _mm_set1_ps(maker.coefficientDeltas[k]);
    }
    unit.sampleRate = sampleRate;
    unit.sampleRateInv = 1.f / sampleRate;
    unit.laneActive[0] = -1;

    // Cleared lines every call: a comb's curve never depends on the previous plot.
    std::vector<float> lines(4 * combDelayBufferFloats, 0.f);
    for (int lane = 0; lane < 4; ++lane)
        unit.delayBuffers[lane] = lines.data() + lane * combDelayBufferFloats;

    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = _mm_cvtss_f32(kernel(&unit, _mm_set1_ps(x[i])));
    return y;
}
} // namespace

std::pair<std::vector<float>, std::vector<float>>
FilterPlotter::plotFilterMagnitudeResponse(FilterType type, FilterSubType subType, float cutoff, float resonance,
                                           float extra, const FilterPlotParameters &p)
{
    const int N = size;
    const int M = N / 2 + 1;

    std::vector<float> x(N);
    const float ratio = p.freqEnd / p.freqStart;
    // The phase divided by sampleRate has a slope of 2*pi*freqStart*ratio^(i/N)/sampleRate radians
    // per sample, so the sweep's frequency rises from freqStart at i = 0 toward freqEnd at i = N.
    const float K = ((float)N / std::log(ratio) * 6.2831855f) * p.freqStart;
    for (int i = 0; i < N; ++i)
    {
        float phase = K * (std::pow(ratio, (float)i / (float)N) - 1.f);
        x[i] = p.inputAmplitude * std::sin((phase + 0.017453292f) / p.sampleRate);
    }

    BasicCoefficientMaker maker;
    maker.reset();
    maker.sampleRate = p.sampleRate;
    maker.sampleRateInv = 1.f / p.sampleRate;
    maker.blockSize = 512;
    maker.blockSizeInv = 1.f / 512.f;
    // Type 0, and numbers at or past numFilterTypes, skip the design and keep reset's zero
    // coefficients.
    const int typeNumber = (int)type;
    if (typeNumber >= 1 && typeNumber < numFilterTypes)
        maker.designCoefficients(type, subType, cutoff, resonance, extra);

    auto kernel = GetCompensatedQFPtrFilterUnit<false>(type, subType);
    // Without a kernel the output is the input, so the curve is flat at 0 dB wherever the sweep
    // has energy.
    std::vector<float> y = kernel ? runKernel(kernel, maker, p.sampleRate, x) : x;

    auto magnitudes = [&](const std::vector<float> &signal)
    {
        // The transform works in place on 2N floats; the first M entries are kept as bins 0 to
        // N/2.
        std::vector<float> buffer(2 * (size_t)N, 0.f);
        std::copy(signal.begin(), signal.end(), buffer.begin());
        fft.performFrequencyOnlyForwardTransform(buffer.data(), true);
        buffer.resize((size_t)M);
        return buffer;
    };
    const std::vector<float> X = magnitudes(x), Y = magnitudes(y);

    std::vector<float> db(M);
    for (int k = 0; k < M; ++k)
    {
        // Dividing by the sweep's own spectrum leaves the filter's gain per bin; X = 0 gives inf
        // or NaN, caught below.
        float q = Y[k] / X[k];
        float d = floorDb;
        // Silent, undefined and non-finite ratios all land on the floor.
        if (q > 0.f && std::isfinite(q))
            d = std::max(20.f * std::log10(q), floorDb);
        db[k] = d;
    }

    const float s = p.smoothingPower;
    // Above 1, s is the width itself; otherwise w = 2^(s/2): s = 1 gives 1.414, and s = 0 gives 1,
    // which leaves each bin alone.
    const float w = s > 1.f ? s : std::sqrt(std::pow(2.f, s));
    std::vector<float> smoothed(M);
    for (int k = 0; k < M; ++k)
    {
        // Bin k averages bins lo to hi - 1, a window that widens with k: k = 10 and w = 2 span
        // bins 5 to 20. When hi does not exceed lo, as for most k with w below 1, the bin reads 0.
        int lo = std::max(0, (int)((float)k / w));
        int hi = std::min((int)((float)k * w) + 1, M - 1);
        float sum = 0.f;
        for (int j = lo; j < hi; ++j)
            sum += db[j];
        smoothed[k] = hi > lo ? sum / (float)(hi - lo) : 0.f;
    }

    std::vector<float> freqs(M);
    // Bin k is placed at k * sampleRate / (2M): at 48 kHz with M = 2049 that is about 11.71 Hz per
    // bin.
    const float step = 0.5f / ((1.f / p.sampleRate) * (float)M);
    for (int k = 0; k < M; ++k)
        freqs[k] = (float)k * step;

    return {std::move(freqs), std::move(smoothed)};
}
} // namespace ovk::filters
