/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/FilterCoefficientMaker.h"
#include "ovk/filters/QuadFilterUnitState.h"

// The "Fast SVF" model: a trapezoidal state-variable filter whose response
// (low, high, band, notch, peak, all-pass, bell, shelves) is a mix of its
// outputs chosen by the coefficient design.
namespace ovk::filters::cytomic_quadform
{
/**
 * One sample on four lanes. lowPassOnly returns the low output directly;
 * otherwise C3 * in + C4 * band + C5 * low.
 */
template <bool lowPassOnly> __m128 CytomicQuad(QuadFilterUnitState *__restrict f, __m128 in);

/**
 * The filter's core with its state held as values: `load`, `tick` once per sample,
 * `store`. Both kernels are one load, tick and store. A caller that runs the
 * low-pass over a stretch of samples keeps the state in registers in between,
 * sparing the dependency chain a round trip through memory every sample, and gets
 * the same samples as the kernel.
 */
struct SvfRun
{
    /** a1, a2, a3 and their per-sample glide steps. */
    __m128 a[3], step[3];
    /** The band and low integrator states. */
    __m128 r0, r1;

    struct Outputs
    {
        __m128 band, low;
    };

    static SvfRun load(const QuadFilterUnitState &f)
    {
        return {{f.coefficients[0], f.coefficients[1], f.coefficients[2]},
                {f.coefficientDeltas[0], f.coefficientDeltas[1], f.coefficientDeltas[2]},
                f.registers[0],
                f.registers[1]};
    }

    void store(QuadFilterUnitState &f) const
    {
        for (int k = 0; k < 3; ++k)
            f.coefficients[k] = a[k];
        f.registers[0] = r0;
        f.registers[1] = r1;
    }

    /** One sample on four lanes. */
    Outputs tick(__m128 in)
    {
        for (int k = 0; k < 3; ++k)
            a[k] = a[k] + step[k];
        __m128 d = in - r1;
        __m128 band = a[0] * r0 + a[1] * d;
        __m128 low = r1 + a[1] * r0 + a[2] * d;
        r0 = band + band - r0;
        r1 = low + low - r1;
        return {band, low};
    }
};

/**
 * Designs the filter for subType 0 low-pass, 1 high-pass, 2 band-pass, 3 notch,
 * 4 peak, 5 all-pass, 6 bell, 7 low shelf, 8 high shelf. extra is the gain
 * control in -1..1 for bell and shelves (A = extra + 1).
 */
void makeCoefficients(BasicCoefficientMaker &maker, float note, float resonance, FilterSubType subType,
                      float extra, float sampleRateInv);
} // namespace ovk::filters::cytomic_quadform
