/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <xmmintrin.h>
#include "ovk/filters/QuadFilterUnitState.h"

// Building blocks of the four-lane kernels. __m128 supports the arithmetic
// operators lane by lane in GCC and Clang, which keeps the kernels readable.
namespace ovk::filters::detail
{
/** C_k += dC_k in the state, returning the new C_k. */
inline __m128 advance(QuadFilterUnitState *__restrict f, int k)
{
    f->coefficients[k] = f->coefficients[k] + f->coefficientDeltas[k];
    return f->coefficients[k];
}

inline __m128 clamp(__m128 v, __m128 lo, __m128 hi) { return _mm_min_ps(_mm_max_ps(v, lo), hi); }
} // namespace ovk::filters::detail
