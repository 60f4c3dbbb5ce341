/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/vintage_ladder.h"
#include "ovk/filters/design_helpers.h"
#include "simd_shapers.h"

#include <algorithm>

namespace ovk::filters::VintageLadder
{
void makeCoefficients(BasicCoefficientMaker &cm, FilterSubType subType, float note, float resonance)
{
    const float sampleRate = cm.sampleRate, sampleRateInv = cm.sampleRateInv;
    float C[numCoefficients]{};
    switch (subType)
    {
    case 0:
    case 1:
        C[0] = detail::clampedOmega(note, sampleRate);
        C[1] = resonance < 0.f ? 0.f : (resonance > 1.f ? 4.5f : 4.5f * resonance);
        C[2] = subType == 1 ? 0.666f : 0.f;
        break;
    case 2:
    case 3:
    {
        float fc = detail::noteToFrequency(note);
        fc = fc < 5.f ? 5.f : std::min(fc, 0.3f * sampleRate);
        float rc = resonance < 0.f ? 0.f : std::min(resonance, 0.9925f);
        C[0] = fc;
        // The resonance ceiling would also fall for cutoffs above a third of the rate,
        // which the 0.3 limit above never lets through.
        C[1] = std::min(0.994f - (subType == 3 ? 0.05f : 0.f), rc);
        C[2] = fc * sampleRateInv;
        C[3] = subType == 3 ? 0.5f : 0.f;
        break;
    }
    default:
        return;
    }
    cm.FromDirect(C);
}

namespace
{
/** Adds fraction * delta to coefficients First..Last: one internal sub-step's share. */
template <int First, int Last> inline void advanceShare(QuadFilterUnitState *f, float fraction)
{
    for (int k = First; k <= Last; ++k)
        f->coefficients[k] = f->coefficients[k] + f->coefficientDeltas[k] * fraction;
}

/** The Runge-Kutta ladder's transistor curve: a cubic, flat beyond +-3. */
inline __m128 clipCubic(__m128 z)
{
    constexpr float third = 0.333333343f;
    __m128 c = _mm_min_ps(_mm_max_ps(z * third, _mm_set1_ps(-1.f)), _mm_set1_ps(1.f));
    return 3.f * (c - c * c * c * third);
}

struct Ladder
{
    __m128 y[4];
};

/** The four stage slopes for sub-step input e, cutoff wc, feedback k and compensation. */
inline Ladder slope(const Ladder &s, __m128 e, __m128 wc, __m128 k, __m128 comp)
{
    __m128 drive = e - k * (s.y[3] - comp * e);
    __m128 t0 = clipCubic(s.y[0]), t1 = clipCubic(s.y[1]), t2 = clipCubic(s.y[2]);
    return {{wc * (clipCubic(drive) - t0), wc * (t0 - t1), wc * (t1 - t2), wc * (t2 - clipCubic(s.y[3]))}};
}

inline Ladder step(const Ladder &s, const Ladder &d, __m128 h)
{
    return {{s.y[0] + h * d.y[0], s.y[1] + h * d.y[1], s.y[2] + h * d.y[2], s.y[3] + h * d.y[3]}};
}
} // namespace

namespace RK
{
__m128 process(QuadFilterUnitState *__restrict f, __m128 in)
{
    const __m128 h = _mm_set1_ps(f->sampleRateInv * 0.25f);
    const __m128 halfH = h * 0.5f;
    const __m128 sixthH = h * 0.166666672f;
    __m128 *R = f->registers;
    const __m128 *C = f->coefficients;

    __m128 out[4];
    for (int s = 0; s < 4; ++s)
    {
        advanceShare<0, 2>(f, 0.25f);
        // The input drives only the first sub-step; the others let the ladder ring.
        __m128 e = s == 0 ? in : _mm_setzero_ps();
        Ladder y0{{R[0], R[1], R[2], R[3]}};
        Ladder k1 = slope(y0, e, C[0], C[1], C[2]);
        Ladder k2 = slope(step(y0, k1, halfH), e, C[0], C[1], C[2]);
        Ladder k3 = slope(step(y0, k2, halfH), e, C[0], C[1], C[2]);
        Ladder k4 = slope(step(y0, k3, h), e, C[0], C[1], C[2]);
        for (int i = 0; i < 4; ++i)
            R[i] = R[i] + sixthH * (k1.y[i] + 2.f * k2.y[i] + 2.f * k3.y[i] + k4.y[i]);
        out[s] = R[3];
    }
    return 1.5f * (-0.0636843964f * out[0] + 0.573159158f * out[2] + out[3]);
}
} // namespace RK

namespace Huov
{
__m128 process(QuadFilterUnitState *__restrict f, __m128 in)
{
    constexpr float inv70 = 0.0142857144f;
    const __m128 *C = f->coefficients;
    __m128 *R = f->registers;

    __m128 o = _mm_setzero_ps();
    for (int s = 0; s < 2; ++s)
    {
        // Corrections from the values before this sub-step's half increment.
        __m128 fr = C[2];
        __m128 fr2 = fr * fr;
        __m128 fcr = 1.873f * (fr2 * fr) + 0.4995f * fr2 - 0.649f * fr + 0.9988f;
        __m128 acr = -3.9364f * fr2 + 1.8409f * fr + 0.9968f;
        __m128 tune = 70.f * (1.f - detail::expPade(-2.f * 3.14159265f * fcr * fr * 0.5f));
        __m128 r4 = 4.f * acr * C[1];
        advanceShare<0, 3>(f, 0.5f);

        __m128 input = detail::tanhPade((in - r4 * (R[12] - C[3] * in)) * inv70);
        R[7] = R[7] + tune * (input - R[4]);
        R[4] = detail::tanhPade(R[7] * inv70);
        R[8] = R[8] + tune * (R[4] - R[5]);
        R[5] = detail::tanhPade(R[8] * inv70);
        R[9] = R[9] + tune * (R[5] - R[6]);
        R[6] = detail::tanhPade(R[9] * inv70);
        // The last stage saturates its own previous output.
        __m128 d4 = R[10] + tune * (R[6] - detail::tanhPade(R[10] * inv70));
        R[10] = d4;
        o = 0.5f * (d4 + R[11]);
        R[11] = d4;
        R[12] = o;
    }
    return o;
}
} // namespace Huov
} // namespace ovk::filters::VintageLadder
