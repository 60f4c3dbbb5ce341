/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <xmmintrin.h>

// Four-lane curves and stages shared by several kernels (lane-wise __m128
// operators, as in kernel_helpers.h). Rational forms keep the kernels free of
// library calls; the exact single-precision constants and evaluation orders
// are part of each model's sound.
namespace ovk::filters::detail
{
/** tanh by its [7/6] Pade approximant on an argument clamped to [-5, 5]; within +-1.0000098. */
inline __m128 tanhPade(__m128 v)
{
    __m128 t = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-5.f)), _mm_set1_ps(5.f));
    __m128 s = t * t;
    __m128 num = ((s + 378.f) * s + 17325.f) * s + 135135.f;
    __m128 den = ((28.f * s + 3150.f) * s + 62370.f) * s + 135135.f;
    return t * num / den;
}

/**
 * u - (4/27) u^3 on u clamped to [-1.5, 1.5]: exactly +-1 at the clamp.
 * cubicCoefficient is the kernel's own single-precision rounding of -4/27.
 */
inline __m128 softClipCubic(__m128 v, float cubicCoefficient)
{
    __m128 u = _mm_max_ps(_mm_min_ps(v, _mm_set1_ps(1.5f)), _mm_set1_ps(-1.5f));
    return u + (u * u) * (cubicCoefficient * u);
}

/** e^z by its [4/4] Pade approximant (returns towards 1 far from zero). */
inline __m128 expPade(__m128 z)
{
    __m128 num = (((z + 20.f) * z + 180.f) * z + 840.f) * z + 1680.f;
    __m128 den = (((z - 20.f) * z + 180.f) * z - 840.f) * z + 1680.f;
    return num / den;
}

/**
 * Trapezoidal (zero-delay) one-pole with gain G on state s: returns the
 * low-pass output and moves s on; the high-pass output is z minus it.
 */
inline __m128 onePoleLow(__m128 z, __m128 &s, __m128 G)
{
    __m128 v = G * (z - s);
    __m128 low = s + v;
    s = low + v;
    return low;
}

/** Per lane, a where mask is set, else b. */
inline __m128 select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

/** Adds each coefficient's per-sample increment, for coefficients First..Last inclusive. */
template <int First, int Last, typename State> inline void advanceCoefficients(State *f)
{
    for (int k = First; k <= Last; ++k)
        f->coefficients[k] = f->coefficients[k] + f->coefficientDeltas[k];
}
} // namespace ovk::filters::detail
