/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/kernel_selection.h"
#include "ovk/filters/comb.h"
#include "ovk/filters/cutoff_warp.h"
#include "ovk/filters/cytomic_quadform.h"
#include "ovk/filters/diode_ladder.h"
#include "ovk/filters/k35.h"
#include "ovk/filters/kestro_kernels.h"
#include "ovk/filters/obxd.h"
#include "ovk/filters/resonance_warp.h"
#include "ovk/filters/tri_pole.h"
#include "ovk/filters/vintage_ladder.h"

#include <cstddef>

namespace ovk::filters
{
namespace
{
/** A kernel per sub-type 0..N-1, or nullptr outside. */
template <size_t N> QuadFilterKernel pick(const QuadFilterKernel (&bySubType)[N], FilterSubType sub)
{
    // Maps a filter type and sub-type to the kernel that processes four lanes, or to nullptr when
    // the pair has no kernel. Families with a kernel per sub-type keep constant tables that are
    // read through pick. pickKestro builds a three-entry table on each call for the 12 and 24 dB
    // responses. Types with a single kernel ignore the sub-type, and unlisted types give nullptr.
    // In pick, a negative or too-large sub-type returns nullptr instead of reading outside the
    // table.
    return (sub >= 0 && (size_t)sub < N) ? bySubType[sub] : nullptr;
}

/** The state-variable, coupled-form and lattice variants (sub 0, 1, 2) of one response. */
QuadFilterKernel pickKestro(QuadFilterKernel svf, bool is24, FilterSubType sub)
{
    // is24 selects the 24 dB coupled-form and lattice kernels, and otherwise the 12 dB ones.
    // Sub-types past 2 give nullptr.
    const QuadFilterKernel variants[] = {svf, is24 ? IIR24CFCquad : IIR12CFCquad, is24 ? IIR24Bquad : IIR12Bquad};
    return pick(variants, sub);
}

// Each sub-type returns the ladder register of its number, so sub-type 0 taps the first stage and
// sub-type 3 the fourth.
constexpr QuadFilterKernel ladderKernels[] = {LPMOOGquad<0>, LPMOOGquad<1>, LPMOOGquad<2>, LPMOOGquad<3>};

constexpr QuadFilterKernel diodeKernels[] = {DiodeLadderFilter::process<0>, DiodeLadderFilter::process<1>,
                                             DiodeLadderFilter::process<2>, DiodeLadderFilter::process<3>};

// Sub-types 0 and 1 share one kernel, as do 2 and 3, so the kernel cannot tell which member of a
// pair was chosen.
constexpr QuadFilterKernel vintageKernels[] = {VintageLadder::RK::process, VintageLadder::RK::process,
                                               VintageLadder::Huov::process, VintageLadder::Huov::process};

// The four-pole kernel's modes by sub-type: 6..24 dB, legacy, morph.
constexpr QuadFilterKernel obxd4PoleKernels[] = {
    OBXDFilter::process_4_pole<1>, OBXDFilter::process_4_pole<2>, OBXDFilter::process_4_pole<3>,
    OBXDFilter::process_4_pole<4>, OBXDFilter::process_4_pole<5>, OBXDFilter::process_4_pole<0>};

// The Xpander's fifteen modes, in the order of its configuration table's sub-types.
constexpr QuadFilterKernel obxdXpanderKernels[] = {
    OBXDFilter::process_4_pole<1>,  OBXDFilter::process_4_pole<2>,  OBXDFilter::process_4_pole<3>,
    OBXDFilter::process_4_pole<4>,  OBXDFilter::process_4_pole<8>,  OBXDFilter::process_4_pole<7>,
    OBXDFilter::process_4_pole<6>,  OBXDFilter::process_4_pole<10>, OBXDFilter::process_4_pole<9>,
    OBXDFilter::process_4_pole<11>, OBXDFilter::process_4_pole<12>, OBXDFilter::process_4_pole<13>,
    OBXDFilter::process_4_pole<14>, OBXDFilter::process_4_pole<15>, OBXDFilter::process_4_pole<16>};

// One kernel per sub-type 0..11 serves all five cutoff-warp types. The passband lives only in the
// coefficients that CutoffWarp::makeCoefficients makes.
constexpr QuadFilterKernel cutoffWarpKernels[] = {
    CutoffWarp::process<0>, CutoffWarp::process<1>, CutoffWarp::process<2>,  CutoffWarp::process<3>,
    CutoffWarp::process<4>, CutoffWarp::process<5>, CutoffWarp::process<6>,  CutoffWarp::process<7>,
    CutoffWarp::process<8>, CutoffWarp::process<9>, CutoffWarp::process<10>, CutoffWarp::process<11>};

// Eight sub-types are shared by all five resonance-warp types, and sub-types 8 and up give
// nullptr.
constexpr QuadFilterKernel resonanceWarpKernels[] = {
    ResonanceWarp::process<0>, ResonanceWarp::process<1>, ResonanceWarp::process<2>, ResonanceWarp::process<3>,
    ResonanceWarp::process<4>, ResonanceWarp::process<5>, ResonanceWarp::process<6>, ResonanceWarp::process<7>};

constexpr QuadFilterKernel triPoleKernels[] = {
    TriPoleFilter::process<0>, TriPoleFilter::process<1>, TriPoleFilter::process<2>,  TriPoleFilter::process<3>,
    TriPoleFilter::process<4>, TriPoleFilter::process<5>, TriPoleFilter::process<6>,  TriPoleFilter::process<7>,
    TriPoleFilter::process<8>, TriPoleFilter::process<9>, TriPoleFilter::process<10>, TriPoleFilter::process<11>};

constexpr int combDelay = combDelayLineSize;
} // namespace

template <>
QuadFilterKernel GetCompensatedQFPtrFilterUnit<false>(FilterType type, FilterSubType sub)
{
    switch (type)
    {
    case FilterType::LowPass12:
        return pickKestro(SVFLP12Aquad, false, sub);
    case FilterType::LowPass24:
        return pickKestro(SVFLP24Aquad, true, sub);
    case FilterType::HighPass12:
        return pickKestro(SVFHP12Aquad, false, sub);
    case FilterType::HighPass24:
        return pickKestro(SVFHP24Aquad, true, sub);
    case FilterType::BandPass12:
        return pickKestro(SVFBP12Aquad, false, sub);
    case FilterType::BandPass24:
        return pickKestro(SVFBP24Aquad, true, sub);
    case FilterType::LowPassLadder:
        return pick(ladderKernels, sub);
    case FilterType::Notch12:
    case FilterType::AllPass:
        // Notch12 and AllPass run the same 12 dB lattice kernel for every sub-type. Their
        // responses differ only through coefficients.
        return IIR12Bquad;
    case FilterType::Notch24:
        return IIR24Bquad;
    case FilterType::CombPositive:
    case FilterType::CombNegative:
        // Comb sub-types 4..6 take the variant that also advances the dry and tap weights each
        // sample. Every other sub-type, in range or not, holds them fixed.
        if (sub == 4 || sub == 5 || sub == 6)
            return COMBquad_SSE2<combDelay, true>;
        return COMBquad_SSE2<combDelay, false>;
    case FilterType::SampleAndHold:
        return SNHquad;
    case FilterType::VintageLadder:
        return pick(vintageKernels, sub);
    case FilterType::ObxdLowPass2Pole:
    case FilterType::ObxdHighPass2Pole:
    case FilterType::ObxdNotch2Pole:
    case FilterType::ObxdBandPass2Pole:
        // The four two-pole types share one kernel, which reads the mode from C2..C4.
        return OBXDFilter::process_2_pole;
    case FilterType::Obxd4Pole:
        // Sub-type 5 maps to mode 0, the morph that mixes stage outputs by C4..C7.
        return pick(obxd4PoleKernels, sub);
    case FilterType::ObxdXpander:
        return pick(obxdXpanderKernels, sub);
    case FilterType::K35LowPass:
        return K35Filter::process_lp;
    case FilterType::K35HighPass:
        return K35Filter::process_hp;
    case FilterType::DiodeLadder:
        return pick(diodeKernels, sub);
    case FilterType::CutoffWarpLowPass:
    case FilterType::CutoffWarpHighPass:
    case FilterType::CutoffWarpNotch:
    case FilterType::CutoffWarpBandPass:
    case FilterType::CutoffWarpAllPass:
        return pick(cutoffWarpKernels, sub);
    case FilterType::ResonanceWarpLowPass:
    case FilterType::ResonanceWarpHighPass:
    case FilterType::ResonanceWarpNotch:
    case FilterType::ResonanceWarpBandPass:
    case FilterType::ResonanceWarpAllPass:
        return pick(resonanceWarpKernels, sub);
    case FilterType::TriPole:
        return pick(triPoleKernels, sub);
    case FilterType::CytomicSvf:
        // Sub-type 0 gets the low-pass-only form. Every other value, including out-of-range ones,
        // gets the mixing form.
        return sub == 0 ? cytomic_quadform::CytomicQuad<true> : cytomic_quadform::CytomicQuad<false>;
    default:
        return nullptr;
    }
}
} // namespace ovk::filters
