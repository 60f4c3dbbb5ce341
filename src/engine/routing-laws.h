/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <xmmintrin.h>

namespace quorvel::plenna::routing
{
inline constexpr float sqrt2{1.4142135f};

/** Left and right gain of one filter's output. */
struct PanGains
{
    float left;
    float right;
};

/**
 * Pan position p in [0, 1] (0 full left, 0.5 centre) to gains on a sine law; a
 * fifth-order polynomial stands in for the library sine. The centre is exactly
 * unity, where the polynomial would give about 1.00005.
 */
inline PanGains panLaw(float p)
{
    if (p == 0.5f)
        return {1.f, 1.f};
    auto s5 = [](float t) {
        float t2 = t * t;
        return t + t * t2 * (t2 * (1.f / 120.f) - 1.f / 6.f);
    };
    const float halfPi = 1.5707964f;
    const float theta = p * halfPi;
    return {sqrt2 * s5(halfPi - theta), sqrt2 * s5(theta)};
}

/** Weights of filter 1's and filter 2's output in the blend. */
struct BlendWeights
{
    float w1;
    float w2;
};

/**
 * Serial form (c in [0, 1]): 0 is filter 1's path alone, 1 filter 2's output
 * alone. Parallel form (c in [-1, 1]): -1 filter 1 alone at +3 dB, 0 both at
 * unity, 1 filter 2 alone at +3 dB. `c` is clamped to its form's range.
 */
inline BlendWeights blendLaw(bool serial, float c)
{
    if (serial)
    {
        c = std::clamp(c, 0.f, 1.f);
        return {std::sqrt(1.f - c), std::sqrt(c)};
    }
    c = std::clamp(c, -1.f, 1.f);
    const float d = (c + 1.f) * 0.5f;
    return {static_cast<float>(std::sqrt(1.f - d) * static_cast<double>(sqrt2)),
            static_cast<float>(std::sqrt(d) * static_cast<double>(sqrt2))};
}

/**
 * The feedback shaper, on four lanes at once: a soft clip that is odd, near linear
 * for small values and flat at +-62/63 beyond +-2. A value that is not a number
 * goes through the formula.
 */
inline __m128 feedbackShape(__m128 y)
{
    const __m128 limit = _mm_set1_ps(0.984127f);
    const __m128 curve = _mm_div_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(y, y), _mm_set1_ps(27.f)), y),
                                    _mm_add_ps(_mm_mul_ps(y, _mm_mul_ps(_mm_set1_ps(9.f), y)),
                                               _mm_set1_ps(27.f)));
    const __m128 below = _mm_cmplt_ps(y, _mm_set1_ps(-2.f));
    const __m128 above = _mm_cmpgt_ps(y, _mm_set1_ps(2.f));
    const __m128 flat = _mm_or_ps(_mm_and_ps(below, _mm_xor_ps(limit, _mm_set1_ps(-0.f))),
                                  _mm_and_ps(above, limit));
    return _mm_or_ps(_mm_andnot_ps(_mm_or_ps(below, above), curve), flat);
}

inline float feedbackShape(float y) { return _mm_cvtss_f32(feedbackShape(_mm_set1_ps(y))); }

/** Nearest integer of `v` limited to [lo, hi]; a value that is not a number gives lo. */
inline int clampedRound(float v, int lo, int hi)
{
    if (!(v == v))
        return lo;
    return static_cast<int>(std::clamp(std::round(v), static_cast<float>(lo), static_cast<float>(hi)));
}

/** `v` truncated toward zero and limited to [lo, hi]; a value that is not a number gives lo. */
inline int clampedTrunc(float v, int lo, int hi)
{
    if (!(v == v))
        return lo;
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<float>(lo), static_cast<float>(hi)));
}
} // namespace quorvel::plenna::routing
