/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/tri_pole.h"
#include "ovk/filters/design_helpers.h"
#include "ovk/filters/shared_constants.h"
#include "simd_shapers.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace ovk::filters::TriPoleFilter
{
void makeCoefficients(BasicCoefficientMaker &cm, float note, float resonance)
{
    const float sampleRate = cm.sampleRate, sampleRateInv = cm.sampleRateInv;
    float x = detail::clampedOmega(note, sampleRate) / sampleRate;
    float e1 = std::exp(x) - 1.f;
    // Formed through a 2.2e-10 scale and back, as voiced: those roundings are part of the sound.
    auto stageGain = [&](float factor) { return (2.2e-10f * sampleRate * e1) * factor * sampleRateInv / 2.2e-10f; };
    float C[numCoefficients]{};
    C[0] = stageGain(0.998f);
    C[1] = 1.f / (1.f + C[0]);
    C[2] = stageGain(1.0012f);
    C[3] = 1.f / (1.f + C[2]);
    C[4] = stageGain(1.f);
    C[5] = 1.f / (1.f + C[4]);
    C[6] = -(std::pow(10.f, 3.2455127f * std::clamp(resonance, 0.f, 1.f)) + 1.f);
    cm.FromDirect(C);
}

namespace
{
inline __m128 absval(__m128 a)
{
    return _mm_and_ps(a, basic_blocks::mechanics::m128_mask_absval);
}

/** v / sqrt(v^2 + c) by the fast reciprocal square root estimate. */
inline __m128 sat(__m128 v, float c)
{
    return v * _mm_rsqrt_ps(v * v + c);
}

/** Derivative of a stage's implicit equation, with sat' approximated by 1 - s^2. */
inline __m128 newtonSlope(__m128 s, __m128 g)
{
    return (1.f - s * s) * -g - 1.f;
}

/** One Newton correction of y = a + g (i - sat(y)), from the linear estimate. */
inline __m128 lowStage(__m128 g, __m128 inv, float c, __m128 i, __m128 a)
{
    __m128 v = (g * i + a) * inv;
    __m128 s = sat(v, c);
    return v - (((i - s) * g + a) - v) / newtonSlope(s, g);
}

/** One Newton correction of y = a - g sat(y), from the linear estimate. */
inline __m128 highStage(__m128 g, __m128 inv, float c, __m128 a)
{
    __m128 v = inv * a;
    __m128 s = sat(v, c);
    return v - ((-g * s + a) - v) / newtonSlope(s, g);
}

struct Shaped
{
    __m128 q;     // shaped feedback
    __m128 slope; // its approximate derivative, for the loop's Newton step
};

/** True when every lane of a holds the same bits as b (so +0 and -0 differ, and a NaN can match). */
inline bool sameBits(__m128 a, __m128 b)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b))) == 0xFFFF;
}

/** The feedback shaper: linear below |e| = 7.5, then a step onto an exponential knee. */
inline Shaped shapeFeedback(__m128 y2, __m128 k)
{
    const __m128 knee = _mm_set1_ps(7.5f), zero = _mm_setzero_ps();
    __m128 ky2 = k * y2;
    __m128 e = 10.f * (1.5f * ky2);
    // At low levels every lane stays on the linear part: skip the knee's two divisions,
    // which would otherwise sit on the loop's critical path. |e| < 7.5 keeps |10 k y2| below 5,
    // so the slope is on its linear part too.
    if (_mm_movemask_ps(_mm_cmplt_ps(absval(e), knee)) == 0xF)
        return {0.6666667f * (0.099f * e), _mm_set1_ps(0.99f)};

    __m128 sign = _mm_or_ps(_mm_and_ps(_mm_cmpgt_ps(e, zero), _mm_set1_ps(1.f)),
                            _mm_and_ps(_mm_cmplt_ps(e, zero), _mm_set1_ps(-1.f)));
    __m128 bent = ((8.2f - detail::expPade(-0.15064093f * absval(e + 0.222161f))) * 0.099f) * sign;
    __m128 F = detail::select(_mm_cmplt_ps(absval(e), knee), 0.099f * e, bent);

    // The slope is taken at 10 k y2, without the shaper's 1.5: kept as voiced.
    __m128 es = ky2 * 10.f;
    __m128 bentSlope = detail::expPade(-0.15064093f * absval(es + 0.222161f)) + 0.015064093f;
    __m128 D = detail::select(_mm_cmplt_ps(absval(es), knee), _mm_set1_ps(0.99f), bentSlope);
    return {0.6666667f * F, D};
}
} // namespace

template <int SubType> __m128 process(QuadFilterUnitState *__restrict f, __m128 in)
{
    static_assert(SubType >= 0 && SubType < 12);
    constexpr int pattern = SubType % 4, tap = SubType / 4;
    constexpr bool firstLow = pattern == 0 || pattern == 1;
    constexpr bool secondLow = pattern == 0 || pattern == 2;
    constexpr bool thirdLow = firstLow;

    const __m128 *C = f->coefficients;
    __m128 *R = f->registers;
    const __m128 g1 = C[0], inv1 = C[1], g2 = C[2], inv2 = C[3], g3 = C[4], inv3 = C[5], k = C[6];

    const __m128 x = 4.f * in;
    __m128 Y = R[6];
    __m128 xs{}, b{};
    if constexpr (firstLow)
        xs = sat(x, 0.88f);
    else
        b = R[0] + (x - R[1]);

    // At most three Newton passes on the feedback value.
    __m128 y1, y2, y3, q;
    for (int pass = 0; pass < 3; ++pass)
    {
        __m128 fb{}, i2{}, i3{};
        if constexpr (firstLow)
            y1 = lowStage(g1, inv1, 1.f, xs, (R[0] - Y) + R[7]);
        else
        {
            fb = sat(Y, 0.88f);
            y1 = lowStage(g1, inv1, 1.f, fb, b);
        }

        if constexpr (secondLow)
        {
            i2 = sat(y1, 0.9f);
            y2 = lowStage(g2, inv2, 0.97f, i2, R[2]);
        }
        else
            y2 = highStage(g2, inv2, 0.97f, (y1 - R[3]) + R[2]);

        Shaped shaped = shapeFeedback(y2, k);
        q = shaped.q;

        if constexpr (thirdLow)
        {
            i3 = sat(q, 0.95f);
            y3 = lowStage(g3, inv3, 1.025f, i3, R[4]);
        }
        else
            y3 = highStage(g3, inv3, 1.025f, (q - R[5]) + R[4]);

        __m128 J;
        if constexpr (pattern == 0)
            J = 2.f * ((1.f - i2 * i2) * g2) * ((1.f - i3 * i3) * g3) * shaped.slope;
        else if constexpr (pattern == 1)
            J = 4.f * (1.f - i3 * i3) * g3 * shaped.slope;
        else if constexpr (pattern == 2)
            J = 2.f * (1.f - i2 * i2) * g2 * (g1 * (1.f - fb * fb)) * shaped.slope;
        else
            J = 4.f * (1.f - fb * fb) * g1 * shaped.slope;

        // Once a pass returns its own input, every further pass would repeat it bit for bit.
        __m128 next = Y - (Y - y3) / (1.f - J * k);
        bool settled = sameBits(next, Y);
        Y = next;
        if (settled)
            break;
    }

    R[7] = R[6];
    R[0] = y1;
    R[1] = x;
    R[2] = y2;
    R[3] = y1;
    R[4] = y3;
    R[5] = q;
    R[6] = Y;
    detail::advanceCoefficients<0, 6>(f);

    if constexpr (tap == 0)
        return 0.25f * y1;
    else if constexpr (tap == 1)
        return 0.25f * y2;
    else
        return 0.25f * Y;
}

template __m128 process<0>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<1>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<2>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<3>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<4>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<5>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<6>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<7>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<8>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<9>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<10>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<11>(QuadFilterUnitState *__restrict, __m128);
} // namespace ovk::filters::TriPoleFilter
