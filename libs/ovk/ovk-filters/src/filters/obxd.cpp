/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/obxd.h"
#include "ovk/filters/design_helpers.h"
#include "ovk/filters/shared_constants.h"
#include "simd_shapers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ovk::filters::OBXDFilter
{
void makeCoefficients(BasicCoefficientMaker &cm, Poles poles, float note, float resonance, int mode,
                      float sampleRateInv, bool morph, float extra)
{
    float C[numCoefficients]{};
    float s = std::sqrt(44000.f * sampleRateInv);
    // Unlike the other designs this one came without limits: a modulated resonance
    // beyond 0..1 turns the damping negative or over-drives the ladder's feedback,
    // and a cutoff at or above half the rate (22 kHz at low host rates) folds the
    // warped frequency negative; either blows the kernels up. 0.4989 of the rate
    // is where the 22 kHz limit already sits at 44.1 kHz.
    resonance = std::clamp(resonance, 0.f, 1.f);
    float fo = std::min({detail::noteToFrequency(note), 22000.f, 0.4989f / sampleRateInv});
    float g = std::tan(3.14159265f * fo * sampleRateInv);

    switch (poles)
    {
    case TWO_POLE:
        C[0] = g;
        C[1] = 1.f - resonance;
        // Where the output sits between low-pass (0) and high-pass (1); notch and
        // band-pass both sit half-way, the band-pass with its switch on.
        C[2] = std::array{0.f, 0.5f, 1.f, 0.5f}[mode & 3];
        C[3] = (mode & 3) == 1 ? 1.f : 0.f;
        C[4] = mode > 3 ? 1.f : 0.f;
        break;
    case FOUR_POLE:
    case XPANDER:
    {
        float t = 0.022045454f * s;
        C[0] = g;
        C[1] = 3.5f * resonance;
        C[2] = t;
        C[3] = 1.f / t;
        if (morph)
        {
            float m = extra;
            float *w = C + 4;
            if (m < 0.f)
                w[0] = 1.f;
            else if (m > 1.f)
                w[3] = 1.f;
            else
            {
                // Crossfade the two stages around v; m = 1 lands wholly on stage 4.
                double v = 3.0 * (double)m;
                int i = std::min((int)v, 2);
                w[i] = (float)(i + 1 - v);
                w[i + 1] = (float)(v - i);
            }
        }
        break;
    }
    }
    cm.FromDirect(C);
}

__m128 process_2_pole(QuadFilterUnitState *__restrict f, __m128 in)
{
    detail::advanceCoefficients<0, 4>(f);
    const __m128 *C = f->coefficients;
    __m128 *R = f->registers;
    const __m128 g = C[0], m = C[2];

    // Damping rises with the band state: a soft limit instead of a saturator.
    __m128 z = eight_seven_six * R[0];
    __m128 p = (((one_zero_three * z + nine_two_zero) * z + one_eight_five) * z + zero_zero_five) * z + one;
    __m128 D = C[1] + p - detail::select(_mm_cmpeq_ps(C[4], one), one_three_five, one);

    __m128 hp = (in - two * D * R[0] - g * R[0] - R[1]) / (one + g * (two * D + g));
    __m128 bp = R[0] + g * hp;
    R[0] = bp + g * hp;
    __m128 lp = R[1] + g * bp;
    R[1] = lp + g * bp;

    __m128 notchMix = m * hp + (one - m) * lp;
    __m128 bandMix = detail::select(_mm_cmplt_ps(m, zero_five), (zero_five - m) * lp + m * bp,
                                    (m - zero_five) * hp + (one - m) * bp);
    return gainAdjustment2Pole * detail::select(_mm_cmpeq_ps(C[3], zero), notchMix, bandMix);
}

template <FourPoleMode Mode> __m128 process_4_pole(QuadFilterUnitState *__restrict f, __m128 in)
{
    static_assert(Mode >= 0 && Mode <= 16);
    detail::advanceCoefficients<0, 3>(f);
    if constexpr (Mode == 0)
        detail::advanceCoefficients<4, 7>(f);
    const __m128 *C = f->coefficients;
    __m128 *R = f->registers;
    const __m128 g = C[0], k = C[1];

    const __m128 onePlusG = one + g;
    const __m128 G = g / onePlusG;
    const __m128 H = one / onePlusG;
    __m128 S = (((G * R[0] + R[1]) * G + R[2]) * G + R[3]) * H;
    __m128 G2 = G * G;
    __m128 u = (in - k * S) / (one + k * (G2 * G2));

    __m128 v = G * (u - R[0]);
    __m128 y1 = R[0] + v;
    // The arctangent is the one library call among the kernels: only for live lanes.
    __m128 w = C[2] * (y1 + v);
    for (int lane = 0; lane < 4; ++lane)
        w[lane] = f->laneActive[lane] ? std::atan(w[lane]) : 0.f;
    R[0] = C[3] * w;

    __m128 y[5] = {u, y1};
    for (int i = 1; i < 4; ++i)
    {
        __m128 vi = (y[i] - R[i]) * g / onePlusG;
        y[i + 1] = R[i] + vi;
        R[i] = y[i + 1] + vi;
    }

    __m128 mix;
    if constexpr (Mode == 0)
        mix = C[4] * y[1] + C[5] * y[2] + C[6] * y[3] + C[7] * y[4];
    else if constexpr (Mode >= 1 && Mode <= 4)
        mix = y[Mode];
    else if constexpr (Mode == 5)
        mix = y[3] + y[4];
    else if constexpr (Mode == 6)
        mix = u - three * y[1] + three * y[2] - y[3];
    else if constexpr (Mode == 7)
        mix = u - two * y[1] + y[2];
    else if constexpr (Mode == 8)
        mix = u - y[1];
    else if constexpr (Mode == 9)
        mix = two * (y[2] - two * y[3] + y[4]);
    else if constexpr (Mode == 10)
        mix = two * (y[2] - y[1]);
    else if constexpr (Mode == 11)
        mix = u - two * y[1] + two * y[2];
    else if constexpr (Mode == 12)
        mix = u - three * y[1] + 6.f * y[2] - 4.f * y[3];
    else if constexpr (Mode == 13)
        mix = -y[1] + two * y[2] - y[3];
    else if constexpr (Mode == 14)
        mix = -y[1] + three * y[2] - three * y[3] + y[4];
    else if constexpr (Mode == 15)
        mix = -y[1] + two * y[2] - two * y[3];
    else
        mix = -y[1] + three * y[2] - 6.f * y[3] + 4.f * y[4];

    return mix * (zero_four_five * k + one) * gainAdjustment4Pole;
}

#define OVK_OBXD_FOUR_POLE(M) template __m128 process_4_pole<M>(QuadFilterUnitState *__restrict, __m128);
OVK_OBXD_FOUR_POLE(0)
OVK_OBXD_FOUR_POLE(1)
OVK_OBXD_FOUR_POLE(2)
OVK_OBXD_FOUR_POLE(3)
OVK_OBXD_FOUR_POLE(4)
OVK_OBXD_FOUR_POLE(5)
OVK_OBXD_FOUR_POLE(6)
OVK_OBXD_FOUR_POLE(7)
OVK_OBXD_FOUR_POLE(8)
OVK_OBXD_FOUR_POLE(9)
OVK_OBXD_FOUR_POLE(10)
OVK_OBXD_FOUR_POLE(11)
OVK_OBXD_FOUR_POLE(12)
OVK_OBXD_FOUR_POLE(13)
OVK_OBXD_FOUR_POLE(14)
OVK_OBXD_FOUR_POLE(15)
OVK_OBXD_FOUR_POLE(16)
#undef OVK_OBXD_FOUR_POLE
} // namespace ovk::filters::OBXDFilter
