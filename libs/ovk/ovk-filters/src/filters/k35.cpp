/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/k35.h"
#include "ovk/filters/design_helpers.h"
#include "simd_shapers.h"

#include <algorithm>

namespace ovk::filters::K35Filter
{
void makeCoefficients(BasicCoefficientMaker &cm, float note, float resonance, bool lowpass, float saturation,
                      float sampleRate, float sampleRateInv)
{
    float x = detail::clampedOmega(note, sampleRate) * sampleRateInv * 0.5f;
    float g = detail::tanApprox(x) * (2.f * sampleRate) * sampleRateInv * 0.5f;
    float G = g / (1.f + g);
    float k = std::max(std::min(1.96f * resonance, 1.96f), 0.01f);
    // A modulated morph can ask the continuous drive for a negative saturation, which
    // would turn the loop's blend into a gain above one: no drive is the least there is.
    saturation = std::max(saturation, 0.f);

    float C[numCoefficients]{};
    C[0] = G;
    if (lowpass)
    {
        C[1] = (k - G * k) / (1.f + g);
        C[2] = -1.f / (1.f + g);
    }
    else
    {
        C[1] = 1.f / (1.f + g);
        C[2] = -G / (1.f + g);
    }
    C[3] = k;
    C[4] = 1.f / (1.f - k * G + k * G * G);
    C[5] = saturation;
    C[6] = std::min(saturation, 1.f);
    C[7] = 1.f - C[6];
    cm.FromDirect(C);
}

namespace
{
/** The loop's blend of the saturated (C6) and clean (C7) value of u. */
inline __m128 shapeLoop(const __m128 *C, __m128 u)
{
    return C[6] * detail::tanhPade(C[5] * u) + C[7] * u;
}
} // namespace

__m128 process_lp(QuadFilterUnitState *__restrict f, __m128 in)
{
    detail::advanceCoefficients<0, 7>(f);
    const __m128 *C = f->coefficients;
    __m128 *R = f->registers;
    const __m128 k = C[3];

    __m128 y1 = detail::onePoleLow(in, R[0], C[0]);
    __m128 u = C[4] * (y1 + C[1] * R[2] + C[2] * R[1]);
    __m128 y2 = detail::onePoleLow(shapeLoop(C, u), R[2], C[0]);

    __m128 ky2 = k * y2;
    __m128 d = C[0] * (ky2 - R[1]);
    R[1] = R[1] + (d + d);
    return ky2 / k;
}

__m128 process_hp(QuadFilterUnitState *__restrict f, __m128 in)
{
    detail::advanceCoefficients<0, 7>(f);
    const __m128 *C = f->coefficients;
    __m128 *R = f->registers;
    const __m128 k = C[3];

    __m128 y1 = in - detail::onePoleLow(in, R[1], C[0]);
    __m128 u = k * C[4] * (y1 + C[1] * R[0] + C[2] * R[2]);
    __m128 y = shapeLoop(C, u);
    __m128 h2 = y - detail::onePoleLow(y, R[2], C[0]);

    __m128 d = C[0] * (h2 - R[0]);
    R[0] = R[0] + (d + d);
    return y / k;
}
} // namespace ovk::filters::K35Filter
