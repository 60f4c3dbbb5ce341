/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/comb.h"
#include "ovk/filters/sinc_table.h"
#include "simd_shapers.h"

#include <emmintrin.h>

namespace ovk::filters
{
// Runs four comb lanes at once. Each lane reads its delay line at a fractional delay through a
// twelve-tap sinc interpolator. It then stores the soft-clipped sum of the input and the fed-back
// tap, and returns a mix of tap and input. Coefficient 0 is the delay in samples, 1 the feedback
// gain, 2 the dry weight and 3 the tap weight. With VariableMix the dry and tap weights also
// advance on each call. Inactive lanes are skipped and give a zero tap. Each buffer repeats its
// first tailTaps samples past DelayLineSize, so the twelve-float read from start never has to
// wrap.
template <int DelayLineSize, bool VariableMix> __m128 COMBquad_SSE2(QuadFilterUnitState *__restrict f, __m128 in)
{
    static_assert((DelayLineSize & (DelayLineSize - 1)) == 0, "the line wraps by masking");
    constexpr int tailTaps = utilities::SincTable::taps;

    detail::advanceCoefficients<0, 1>(f);
    if constexpr (VariableMix)
        detail::advanceCoefficients<2, 3>(f);

    // Delay in 1/256 samples: whole part selects the read start, fraction the sinc row.
    alignas(16) int32_t fixedDelay[4];
    _mm_store_si128((__m128i *)fixedDelay, _mm_cvtps_epi32(f->coefficients[0] * 256.f));

    alignas(16) float tap[4] = {0.f, 0.f, 0.f, 0.f};
    for (int k = 0; k < 4; ++k)
    {
        if (!f->laneActive[k])
            continue;
        uint32_t e = (uint32_t)fixedDelay[k];
        int whole = (int)(e >> 8);
        // The row runs opposite to the fraction. For example, a delay of 10.25 gives e = 2624, so
        // whole is 10 and row is 255 − 64 = 191.
        int row = 255 - (int)(e & 255);
        // Starting six samples before the whole delay puts the read point inside the twelve-tap
        // window. Masking wraps negative positions because the size is a power of two.
        int start = (f->writePositions[k] - whole - 6) & (DelayLineSize - 1);
        const float *line = f->delayBuffers[k] + start;
        const float *taps = utilities::globalSincTable.sinctable[row];
        __m128 acc = _mm_loadu_ps(line) * _mm_load_ps(taps) + _mm_loadu_ps(line + 4) * _mm_load_ps(taps + 4) +
                     _mm_loadu_ps(line + 8) * _mm_load_ps(taps + 8);
        // Horizontal sum of the three partial products.
        __m128 hi = _mm_movehl_ps(acc, acc);
        acc = _mm_add_ps(acc, hi);
        acc = _mm_add_ss(acc, _mm_shuffle_ps(acc, acc, 1));
        tap[k] = _mm_cvtss_f32(acc);
    }
    __m128 t = _mm_load_ps(tap);

    // The clipper bounds every stored value, so any feedback gain stays finite.
    __m128 w = detail::softClipCubic(in + f->coefficients[1] * t, -0.148148149f);
    for (int k = 0; k < 4; ++k)
    {
        if (!f->laneActive[k])
            continue;
        int p = f->writePositions[k];
        f->delayBuffers[k][p] = w[k];
        // This mirror write keeps the guard copy past the end equal to the head of the line.
        if (p < tailTaps)
            f->delayBuffers[k][p + DelayLineSize] = w[k];
        f->writePositions[k] = (p + 1) & (DelayLineSize - 1);
    }

    return f->coefficients[3] * t + f->coefficients[2] * in;
}

template __m128 COMBquad_SSE2<combDelayLineSize, false>(QuadFilterUnitState *__restrict, __m128);
template __m128 COMBquad_SSE2<combDelayLineSize, true>(QuadFilterUnitState *__restrict, __m128);
} // namespace ovk::filters
