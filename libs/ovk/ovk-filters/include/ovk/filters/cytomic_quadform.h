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
 * Designs the filter for subType 0 low-pass, 1 high-pass, 2 band-pass, 3 notch,
 * 4 peak, 5 all-pass, 6 bell, 7 low shelf, 8 high shelf. extra is the gain
 * control in -1..1 for bell and shelves (A = extra + 1).
 */
void makeCoefficients(BasicCoefficientMaker &maker, float note, float resonance, FilterSubType subType,
                      float extra, float sampleRateInv);
} // namespace ovk::filters::cytomic_quadform
