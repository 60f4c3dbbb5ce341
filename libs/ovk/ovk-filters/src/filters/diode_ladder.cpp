/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/diode_ladder.h"
#include "ovk/filters/design_helpers.h"
#include "simd_shapers.h"

#include <algorithm>

namespace ovk::filters::DiodeLadderFilter
{
// Runs a four-stage diode-ladder low-pass with global feedback. makeCoefficients precomputes the
// one-pole gain a/(1+a), the product of the four stage factors, the prewarped gain a, the stage
// factors G4..G1 and a feedback amount k clamped to 0..16. process recomputes the stage divisors
// each sample with _mm_rcp_ps and updates the coupling registers R4..R6. It then solves for the
// loop input U and runs four one-pole stages, coupled through those registers. SubType chooses
// which stage's output is returned, each with its own level.
void makeCoefficients(BasicCoefficientMaker &cm, float note, float resonance)
{
    const float sampleRate = cm.sampleRate, sampleRateInv = cm.sampleRateInv;
    float x = detail::clampedOmega(note, sampleRate) * sampleRateInv * 0.5f;
    float a = detail::tanApprox(x) * (2.f * sampleRate) * sampleRateInv * 0.5f;
    float h = 0.5f * a;
    float G4 = h / (1.f + a);
    // Each factor takes in the loading of the stage after it: G3 uses G4, G2 uses G3, and G1 uses
    // G2 with the full a.
    float G3 = h / (1.f + a - h * G4);
    float G2 = h / (1.f + a - h * G3);
    float G1 = a / (1.f + a - a * G2);

    float C[numCoefficients] = {
        a / (1.f + a), G4 * G3 * G2 * G1, a, G4, G3, G2, G1, std::clamp(16.f * resonance, 0.f, 16.f)};
    cm.FromDirect(C);
}

template <int SubType> __m128 process(QuadFilterUnitState *__restrict f, __m128 in)
{
    static_assert(SubType >= 0 && SubType <= 3);
    detail::advanceCoefficients<0, 7>(f);
    const __m128 *C = f->coefficients;
    __m128 *R = f->registers;
    const __m128 a = C[2], k = C[7];
    const __m128 halfA = a * 0.5f;
    const __m128 onePlusA = a + 1.f;

    // Stage factors by the approximate reciprocal: four divisions per sample saved.
    __m128 q4 = _mm_rcp_ps(onePlusA);
    __m128 q3 = _mm_rcp_ps(onePlusA - halfA * C[3]);
    __m128 q2 = _mm_rcp_ps(onePlusA - halfA * C[4]);
    __m128 q1 = _mm_rcp_ps(onePlusA - a * C[5]);

    __m128 S4 = R[3] * q4;
    __m128 newR5 = (R[2] + halfA * R[4]) * q3;
    __m128 newR6 = (R[1] + halfA * R[5]) * q2;
    R[4] = S4;
    R[5] = newR5;
    R[6] = newR6;

    __m128 F3 = (R[2] + halfA * S4) * q3;
    __m128 F2 = (R[1] + halfA * R[5]) * q2;
    __m128 F1 = (R[0] + a * R[6]) * q1;
    __m128 sigma = C[3] * C[4] * C[5] * F1 + C[3] * C[4] * F2 + C[3] * F3 + S4;
    // This solves the feedback loop without delay. The input is boosted by 1 + 0.3k, k times the
    // predicted stage sum is subtracted, and the result is divided by 1 + k·G4G3G2G1.
    __m128 U = ((1.f + 0.3f * k) * in - k * sigma) / (1.f + k * C[1]);

    __m128 y1 = detail::onePoleLow(U * (1.f + C[5] * C[6]) + R[6] + C[5] * F1, R[0], C[0]);
    __m128 y2 = detail::onePoleLow(0.5f * ((1.f + C[4] * C[5]) * y1 + R[5] + C[4] * F2), R[1], C[0]);
    __m128 y3 = detail::onePoleLow(0.5f * ((1.f + C[3] * C[4]) * y2 + S4 + C[3] * F3), R[2], C[0]);
    __m128 y4 = detail::onePoleLow(0.5f * y3, R[3], C[0]);

    // Later stages are quieter, so the output scale rises from 0.125 for stage 1 to 1.2 for stage
    // 4.
    if constexpr (SubType == 0)
        return 0.125f * y1;
    else if constexpr (SubType == 1)
        return 0.3f * y2;
    else if constexpr (SubType == 2)
        return 0.6f * y3;
    else
        return 1.2f * y4;
}

template __m128 process<0>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<1>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<2>(QuadFilterUnitState *__restrict, __m128);
template __m128 process<3>(QuadFilterUnitState *__restrict, __m128);
} // namespace ovk::filters::DiodeLadderFilter
