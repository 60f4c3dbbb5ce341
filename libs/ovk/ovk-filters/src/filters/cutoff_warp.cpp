/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/cutoff_warp.h"
#include "ovk/filters/design_helpers.h"
#include "warp_common.h"

#include <cmath>

namespace ovk::filters::CutoffWarp
{
namespace
{
/** Loudness matching per sub-type: more sections and harder curves lose level. */
constexpr float stageGain[12] = {1.53273f,  1.33407f,  1.08197f,  0.958219f, 1.27374f,  0.932342f,
                                 0.761765f, 0.665462f, 0.776856f, 0.597575f, 0.496207f, 0.471714f};

// Designs and runs the cutoff-warp filters. makeCoefficients builds one biquad for the passband of
// the type and stores an output gain in C[5]. process<SubType> runs a compile-time number of
// sections with a nonlinear curve, and all sections use the same coefficients. In each section the
// curve shapes the section output before it feeds back into that section's two registers. C[5]
// then scales the output on its way to the next section. passbandOf passes warpPassbandOf the four
// non-low-pass types in order.
detail::WarpPassband passbandOf(FilterType type)
{
    return detail::warpPassbandOf(type, {FilterType::CutoffWarpHighPass, FilterType::CutoffWarpNotch,
                                          FilterType::CutoffWarpBandPass, FilterType::CutoffWarpAllPass});
}
} // namespace

void makeCoefficients(BasicCoefficientMaker &cm, FilterType type, FilterSubType subType, float note, float resonance)
{
    const float sampleRate = cm.sampleRate;
    float r = std::clamp(resonance, 0.f, 1.f);
    float fc = detail::noteToFrequency(note);
    // The design frequency is twice the cutoff. It becomes 10 Hz below a 5 Hz cutoff and 0.6 of
    // the rate once the cutoff passes 0.3 of it. For example, 1 kHz at 48 kHz gives fw = 2000 and
    // w ≈ 0.131.
    float fw = fc < 5.f ? 10.f : (fc > 0.3f * sampleRate ? 0.6f * sampleRate : 2.f * fc);
    float w = 3.14159265f * fw / sampleRate;

    float C[numCoefficients]{};
    auto passband = passbandOf(type);
    detail::designWarpBiquad(C, passband, detail::warpQ(r), w);
    // Sections have unity gain unless a low-pass or high-pass with a sub-type in 0..11 replaces it
    // below.
    C[5] = 1.f;
    const bool lowPass = passband == detail::WarpPassband::LowPass;
    if ((lowPass || passband == detail::WarpPassband::HighPass) && subType >= 0 && subType < 12)
    {
        const bool ojd = subType >= 8;
        // Sub-types 8..11 add a gain of 1/sqrt(r), with r held at no less than 0.1 for low-pass or
        // 0.35 for high-pass. This keeps the gain finite at zero resonance.
        float o = ojd ? 1.f / std::sqrt(std::max(r, lowPass ? 0.1f : 0.35f)) : 1.f;
        // This term is the tenth root of fw's distance from the far band edge, relative to the
        // rate. It is held at no less than 0.001, so the divisor stays at least about 0.5.
        float p = std::pow(std::max(0.001f, lowPass ? fw / sampleRate : 1.f - fw / sampleRate), 0.1f);
        C[5] = stageGain[subType] * o / p;
    }
    cm.FromDirect(C);
}

template <int SubType> __m128 process(QuadFilterUnitState *__restrict f, __m128 in)
{
    constexpr auto curve = detail::warpCurveOf(SubType);
    constexpr int sections = detail::warpSectionsOf(SubType);
    const __m128 *C = f->coefficients;
    __m128 *R = f->registers;

    __m128 u = in;
    for (int i = 0; i < sections; ++i)
    {
        __m128 v = C[2] * u + R[2 * i];
        __m128 g = detail::warpCurve<curve>(v);
        // The shaped value g is fed back, so each section's nonlinearity sits inside its own
        // recursion.
        R[2 * i] = (C[3] * u - C[0] * g) + R[2 * i + 1];
        R[2 * i + 1] = C[4] * u - C[1] * g;
        u = v * C[5];
    }
    // Coefficients advance only after the loop, so every section in one call uses the same values.
    detail::advanceCoefficients<0, 5>(f);
    return u;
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
} // namespace ovk::filters::CutoffWarp
