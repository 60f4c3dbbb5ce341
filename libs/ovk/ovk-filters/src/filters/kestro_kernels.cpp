/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/filters/kestro_kernels.h"
#include "ovk/filters/kernel_helpers.h"

#include <initializer_list>

namespace ovk::filters
{
using detail::advance;

namespace
{
// Implements the state-variable, lattice, coupled-form, ladder and sample-and-hold kernels, each
// processing four lanes per call and reading coefficient values through advance. svf12 runs two
// half-steps of a state-variable core per sample. svf24 runs a second core on the first core's
// chosen output. The lattice and coupled-form kernels run one or two second-order sections. In all
// of these, the new state is multiplied by a limiter scale saved in a register on the previous
// call, and a fresh scale is computed from this call's output for the next one.
enum struct SvfOutput
{
    Low,
    High,
    Band
};

struct SvfStep
{
    __m128 low, high, band;
    /** The band value after the first half-step, which drives the 12 dB limiter. */
    __m128 firstBand;
};

/** Two half-steps of the state-variable core with the same input. */
inline SvfStep svfTwoHalfSteps(__m128 x, __m128 band, __m128 low, __m128 freq, __m128 damp)
{
    // Each half-step updates low from band, then high from the input minus low and the damped
    // band, then band from high. The second half-step repeats this from the first one's results.
    __m128 L1 = low + freq * band;
    __m128 H1 = x - L1 - damp * band;
    __m128 B1 = band + freq * H1;
    __m128 L2 = L1 + freq * B1;
    __m128 H2 = x - L2 - damp * B1;
    __m128 B2 = B1 + freq * H2;
    return {L2, H2, B2, B1};
}

template <SvfOutput out> inline __m128 pick(const SvfStep &s)
{
    if constexpr (out == SvfOutput::Low)
        return s.low;
    else if constexpr (out == SvfOutput::High)
        return s.high;
    else
        return s.band;
}

/** The limiter scale: 1 for small values, falling to 0.1 as v^2 grows. */
inline __m128 limiterScale(__m128 strength, __m128 v)
{
    // For example, strength 0.1 and v = 2 give 0.6, while v = 4 would give −0.6 and is held at
    // 0.1.
    return _mm_max_ps(_mm_set1_ps(0.1f), _mm_set1_ps(1.f) - strength * v * v);
}

template <SvfOutput out> __m128 svf12(QuadFilterUnitState *__restrict f, __m128 in)
{
    __m128 freq = advance(f, 0);
    __m128 damp = advance(f, 1);
    auto s = svfTwoHalfSteps(in, f->registers[0], f->registers[1], freq, damp);
    // The scale saved last call damps this call's state, while the scale computed below applies on
    // the next call.
    __m128 scale = f->registers[2];
    f->registers[0] = s.band * scale;
    f->registers[1] = s.low * scale;
    // svf12 limits on the first half-step's band value with strength C2. C3 is the output gain.
    f->registers[2] = limiterScale(advance(f, 2), s.firstBand);
    return advance(f, 3) * pick<out>(s);
}

template <SvfOutput out> __m128 svf24(QuadFilterUnitState *__restrict f, __m128 in)
{
    __m128 freq = advance(f, 0);
    __m128 damp = advance(f, 1);
    __m128 scale = f->registers[2];
    auto a = svfTwoHalfSteps(in, f->registers[0], f->registers[1], freq, damp);
    f->registers[0] = a.band * scale;
    f->registers[1] = a.low * scale;
    // The second core uses the same freq, damp and scale and filters the first core's selected
    // output.
    auto b = svfTwoHalfSteps(pick<out>(a), f->registers[3], f->registers[4], freq, damp);
    f->registers[3] = b.band * scale;
    f->registers[4] = b.low * scale;
    // svf24 limits on the second core's final band value, not the first half-step.
    f->registers[2] = limiterScale(advance(f, 2), b.band);
    return advance(f, 3) * pick<out>(b);
}

inline void advanceAll(QuadFilterUnitState *__restrict f)
{
    for (int k = 0; k < numCoefficients; ++k)
        advance(f, k);
}

/** One normalized-lattice section on registers r0, r1, scaled by the limiter scale s. */
inline __m128 latticeSection(const QuadFilterUnitState *__restrict f, __m128 x, __m128 &r0,
                             __m128 &r1, __m128 s)
{
    const __m128 *C = f->coefficients;
    // Two rotation-shaped pairs use (C3, C1) and then (C2, C0). C4..C6 weight the three taps that
    // are summed into y.
    __m128 f2 = C[3] * x - C[1] * r1;
    __m128 g2 = C[1] * x + C[3] * r1;
    __m128 f1 = C[2] * f2 - C[0] * r0;
    __m128 g1 = C[0] * f2 + C[2] * r0;
    __m128 y = C[6] * g2 + C[5] * g1 + C[4] * f1;
    r0 = f1 * s;
    r1 = g1 * s;
    return y;
}

/** One coupled-form section on registers r0, r1, scaled by the limiter scale s. */
inline __m128 coupledSection(const QuadFilterUnitState *__restrict f, __m128 x, __m128 &r0,
                             __m128 &r1, __m128 s)
{
    const __m128 *C = f->coefficients;
    // The output is taken from the state before the update, so the input reaches it only through
    // C6.
    __m128 y = C[4] * r0 + C[5] * r1 + C[6] * x;
    __m128 n0 = (C[0] * r0 - C[1] * r1 + C[2] * x) * s;
    __m128 n1 = (C[0] * r1 + C[1] * r0) * s;
    r0 = n0;
    r1 = n1;
    return y;
}

inline void advanceCoupled(QuadFilterUnitState *__restrict f)
{
    // C3 is never read by the coupled form.
    for (int k : {0, 1, 2, 4, 5, 6, 7})
        advance(f, k);
}
} // namespace

__m128 SVFLP12Aquad(QuadFilterUnitState *__restrict f, __m128 in) { return svf12<SvfOutput::Low>(f, in); }
__m128 SVFHP12Aquad(QuadFilterUnitState *__restrict f, __m128 in) { return svf12<SvfOutput::High>(f, in); }
__m128 SVFBP12Aquad(QuadFilterUnitState *__restrict f, __m128 in) { return svf12<SvfOutput::Band>(f, in); }
__m128 SVFLP24Aquad(QuadFilterUnitState *__restrict f, __m128 in) { return svf24<SvfOutput::Low>(f, in); }
__m128 SVFHP24Aquad(QuadFilterUnitState *__restrict f, __m128 in) { return svf24<SvfOutput::High>(f, in); }
__m128 SVFBP24Aquad(QuadFilterUnitState *__restrict f, __m128 in) { return svf24<SvfOutput::Band>(f, in); }

__m128 IIR12Bquad(QuadFilterUnitState *__restrict f, __m128 in)
{
    advanceAll(f);
    __m128 *R = f->registers;
    __m128 y = latticeSection(f, in, R[0], R[1], R[2]);
    R[2] = limiterScale(f->coefficients[7], y);
    return y;
}

__m128 IIR24Bquad(QuadFilterUnitState *__restrict f, __m128 in)
{
    advanceAll(f);
    __m128 *R = f->registers;
    // Both sections share the scale in R4, so their states are damped together.
    __m128 s = R[4];
    __m128 y1 = latticeSection(f, in, R[0], R[1], s);
    __m128 y2 = latticeSection(f, y1, R[2], R[3], s);
    R[4] = limiterScale(f->coefficients[7], y2);
    return y2;
}

__m128 IIR12CFCquad(QuadFilterUnitState *__restrict f, __m128 in)
{
    advanceCoupled(f);
    __m128 *R = f->registers;
    __m128 y = coupledSection(f, in, R[0], R[1], R[2]);
    R[2] = limiterScale(f->coefficients[7], y);
    return y;
}

__m128 IIR24CFCquad(QuadFilterUnitState *__restrict f, __m128 in)
{
    advanceCoupled(f);
    __m128 *R = f->registers;
    // The coupled 24 dB kernel keeps its scale in R2, so the second section's state moves to R3
    // and R4.
    __m128 s = R[2];
    __m128 y1 = coupledSection(f, in, R[0], R[1], s);
    __m128 y2 = coupledSection(f, y1, R[3], R[4], s);
    R[2] = limiterScale(f->coefficients[7], y2);
    return y2;
}

template <FilterSubType subType> __m128 LPMOOGquad(QuadFilterUnitState *__restrict f, __m128 in)
{
    static_assert(subType >= 0 && subType <= 3);
    __m128 inputGain = advance(f, 0);
    __m128 g = advance(f, 1);
    __m128 k = advance(f, 2);
    __m128 *R = f->registers;

    // The feedback sums the last output and the one before it. R4 receives R3 only after this line
    // has read both.
    __m128 x = inputGain * in - k * (R[3] + R[4]);
    R[4] = R[3];
    // The first stage soft-limits: clamp to +-12, then a cubic that reaches +-11.5 there.
    __m128 v = detail::clamp(R[0] + g * (x - R[0]), _mm_set1_ps(-12.f), _mm_set1_ps(12.f));
    R[0] = v + v * v * (_mm_set1_ps(-0.000289351854f) * v);
    // The remaining three one-pole stages each follow the stage value just updated, and R[subType]
    // returns stage subType + 1.
    R[1] = R[1] + g * (R[0] - R[1]);
    R[2] = R[2] + g * (R[1] - R[2]);
    R[3] = R[3] + g * (R[2] - R[3]);
    return R[subType];
}

template __m128 LPMOOGquad<0>(QuadFilterUnitState *__restrict, __m128);
template __m128 LPMOOGquad<1>(QuadFilterUnitState *__restrict, __m128);
template __m128 LPMOOGquad<2>(QuadFilterUnitState *__restrict, __m128);
template __m128 LPMOOGquad<3>(QuadFilterUnitState *__restrict, __m128);

__m128 SNHquad(QuadFilterUnitState *__restrict f, __m128 in)
{
    __m128 increment = advance(f, 0);
    __m128 feedback = advance(f, 1);
    __m128 *R = f->registers;

    __m128 phase = R[0] + increment;
    // take is all-ones in the lanes whose phase passed zero. Those lanes latch a new value and
    // drop their phase by 1, while the other lanes keep R1.
    __m128 take = _mm_cmpgt_ps(phase, _mm_setzero_ps());
    __m128 u = detail::clamp(in - feedback * R[1], _mm_set1_ps(-1.5f), _mm_set1_ps(1.5f));
    // This cubic maps ±1.5 to ±1 with zero slope there. For example, 1.5 − 0.148·3.375 ≈ 1.0, so
    // the clamp joins it without a step.
    __m128 taken = u + u * u * (_mm_set1_ps(-0.148148149f) * u);
    R[1] = _mm_or_ps(_mm_and_ps(take, taken), _mm_andnot_ps(take, R[1]));
    R[0] = phase - _mm_and_ps(take, _mm_set1_ps(1.f));
    return R[1];
}
} // namespace ovk::filters
