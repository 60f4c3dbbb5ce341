/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/resonance_warp.h"
#include "ovk/filters/design_helpers.h"
#include "warp_common.h"

namespace ovk::filters::ResonanceWarp
{
namespace
{
// Maps a FilterType to the biquad passband; any type other than the four resonance-warp types
// named here, including types from other models, falls through to LowPass.
detail::WarpPassband passbandOf(FilterType type)
{
    return detail::warpPassbandOf(type, {FilterType::ResonanceWarpHighPass, FilterType::ResonanceWarpNotch,
                                          FilterType::ResonanceWarpBandPass, FilterType::ResonanceWarpAllPass});
}
} // namespace

// Designs one biquad in C[0..4]. With resonance 0.5, warpQ gives 18 * 0.125 + 0.1 = 2.35;
// out-of-range resonance is clamped first, so Q stays within 0.1 to 18.1.
void makeCoefficients(BasicCoefficientMaker &cm, FilterType type, float note, float resonance)
{
    float r = std::clamp(resonance, 0.f, 1.f);
    // Normalised angle for designWarpBiquad, whose rational sine and cosine are documented for 0
    // to 0.6 pi.
    float w = detail::clampedOmega(note, cm.sampleRate) / cm.sampleRate;
    // Zero-initialised so that every slot past C[4], which the design never writes, reaches
    // FromDirect as zero.
    float C[numCoefficients]{};
    detail::designWarpBiquad(C, passbandOf(type), detail::warpQ(r), w);
    cm.FromDirect(C);
}

// SubType / 4 picks the curve and SubType % 4 + 1 the number of cascaded sections. For example,
// SubType 6 is SoftClip with 3 sections. All sections share C[0..4], and section i keeps its two
// states in R[2i] and R[2i+1].
template <int SubType> __m128 process(QuadFilterUnitState *__restrict f, __m128 in)
{
    constexpr auto curve = detail::warpCurveOf(SubType);
    // Sub-types 8 to 11 would select Ojd, so only 0 to 7 are instantiated below.
    static_assert(curve != detail::WarpCurve::Ojd, "the resonance warp has no OJD variant");
    constexpr int sections = detail::warpSectionsOf(SubType);
    const __m128 *C = f->coefficients;
    __m128 *R = f->registers;

    __m128 u = in;
    for (int i = 0; i < sections; ++i)
    {
        // Transposed direct form: the output is b0 times the input plus the first state.
        __m128 y = C[2] * u + R[2 * i];
        // Passing both states through the curve is what makes the resonance saturate; a linear
        // biquad would store them unshaped.
        R[2 * i] = detail::warpCurve<curve>((C[3] * u - C[0] * y) + R[2 * i + 1]);
        R[2 * i + 1] = detail::warpCurve<curve>(C[4] * u - C[1] * y);
        u = y;
    }
    // Moves coefficients 0 to 4 by one sample's increment, after every section has used this
    // sample's values.
    detail::advanceCoefficients<0, 4>(f);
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
} // namespace ovk::filters::ResonanceWarp
