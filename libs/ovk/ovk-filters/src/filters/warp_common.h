/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/QuadFilterUnitState.h"
#include "simd_shapers.h"

#include <algorithm>

// What the cutoff-warp and resonance-warp models share: their saturating
// curves and the design of their biquad section.
namespace ovk::filters::detail
{
enum class WarpCurve
{
    Tanh,
    SoftClip,
    Ojd,
};

template <WarpCurve Curve> inline __m128 warpCurve(__m128 v)
{
    if constexpr (Curve == WarpCurve::Tanh)
        return tanhPade(v);
    else if constexpr (Curve == WarpCurve::SoftClip)
        return softClipCubic(v, -0.14814815f);
    else
    {
        // Asymmetric: linear from -0.3 to 0.9, bending to -1 at -1.7 and to 1 at 1.1.
        __m128 dl = v + 0.3f;
        __m128 lowBend = (dl + dl * dl * 0.35714287f) - 0.3f;
        __m128 dh = v - 0.9f;
        // 2.4999995 (two units in the last place below 2.5) is the curve as voiced.
        __m128 highBend = (dh - dh * dh * 2.4999995f) + 0.9f;

        __m128 r = select(_mm_cmplt_ps(v, _mm_set1_ps(-0.3f)), lowBend, v);
        r = select(_mm_cmpgt_ps(v, _mm_set1_ps(0.9f)), highBend, r);
        r = select(_mm_cmple_ps(v, _mm_set1_ps(-1.7f)), _mm_set1_ps(-1.f), r);
        return select(_mm_cmpge_ps(v, _mm_set1_ps(1.1f)), _mm_set1_ps(1.f), r);
    }
}

/** The curve of a warp sub-type: four sub-types (1 to 4 sections) per curve. */
constexpr WarpCurve warpCurveOf(int subType)
{
    return (WarpCurve)(subType / 4);
}
constexpr int warpSectionsOf(int subType)
{
    return subType % 4 + 1;
}

enum class WarpPassband
{
    LowPass,
    HighPass,
    Notch,
    BandPass,
    AllPass,
};

/** The FilterTypes of one warp model; its low-pass is every type not named here. */
struct WarpTypes
{
    FilterType highPass, notch, bandPass, allPass;
};

inline WarpPassband warpPassbandOf(FilterType type, const WarpTypes &model)
{
    if (type == model.highPass)
        return WarpPassband::HighPass;
    if (type == model.notch)
        return WarpPassband::Notch;
    if (type == model.bandPass)
        return WarpPassband::BandPass;
    if (type == model.allPass)
        return WarpPassband::AllPass;
    return WarpPassband::LowPass;
}

/** Q of both warp models: 0.1 to 18.1 over the clamped resonance. */
inline float warpQ(float clampedResonance)
{
    return 18.f * clampedResonance * clampedResonance * clampedResonance + 0.1f;
}

/**
 * Normalised biquad a1, a2, b0, b1, b2 into C[0..4] for angle w (0 to 0.6 pi)
 * with rational sine and cosine.
 */
inline void designWarpBiquad(float (&C)[numCoefficients], WarpPassband passband, float Q, float w)
{
    float u = w * w;
    float sinw = ((((479249.f * u - 52785432.f) * u + 1640635904.f) * u - 11511340032.f) * (-w)) /
                 (((18361.f * u + 3177720.f) * u + 277920704.f) * u + 11511340032.f);
    float cosw = -((((14615.f * u - 1075032.f) * u + 18471600.f) * u - 39251520.f)) /
                 (u * ((127.f * u + 16632.f) * u + 1154160.f) + 39251520.f);

    float alpha = sinw / (2.f * Q);
    float a0inv = 1.f / (1.f + alpha);
    C[0] = -2.f * cosw * a0inv;
    C[1] = (1.f - alpha) * a0inv;
    switch (passband)
    {
    case WarpPassband::LowPass:
        C[3] = (1.f - cosw) * a0inv;
        C[2] = C[4] = 0.5f * C[3];
        break;
    case WarpPassband::HighPass:
        C[3] = -(1.f + cosw) * a0inv;
        C[2] = C[4] = -0.5f * C[3];
        break;
    case WarpPassband::Notch:
        C[2] = C[4] = a0inv;
        C[3] = C[0];
        break;
    case WarpPassband::BandPass:
        C[2] = 0.5f * sinw * a0inv;
        C[3] = 0.f;
        C[4] = -C[2];
        break;
    case WarpPassband::AllPass:
        C[2] = C[1];
        C[3] = C[0];
        C[4] = 1.f;
        break;
    }
}
} // namespace ovk::filters::detail
