/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/QuadFilterUnitState.h"

// Kernels of the Kestro Classic, Kestro Ladder and Sample & Hold models. Each
// advances one unit state by one sample on four lanes; coefficients come from
// FilterCoefficientMaker. Audio thread or plot worker; no allocation.
namespace ovk::filters
{
/** 12 dB state-variable filters (two half-steps per sample, soft state limiter). */
__m128 SVFLP12Aquad(QuadFilterUnitState *__restrict f, __m128 in);
__m128 SVFHP12Aquad(QuadFilterUnitState *__restrict f, __m128 in);
__m128 SVFBP12Aquad(QuadFilterUnitState *__restrict f, __m128 in);

/** 24 dB: two cascaded state-variable stages sharing one limiter. */
__m128 SVFLP24Aquad(QuadFilterUnitState *__restrict f, __m128 in);
__m128 SVFHP24Aquad(QuadFilterUnitState *__restrict f, __m128 in);
__m128 SVFBP24Aquad(QuadFilterUnitState *__restrict f, __m128 in);

/** Normalized-lattice biquad ("Clean"; also notch and all-pass), one or two sections. */
__m128 IIR12Bquad(QuadFilterUnitState *__restrict f, __m128 in);
__m128 IIR24Bquad(QuadFilterUnitState *__restrict f, __m128 in);

/** Coupled-form biquad ("Driven"), one or two sections. */
__m128 IIR12CFCquad(QuadFilterUnitState *__restrict f, __m128 in);
__m128 IIR24CFCquad(QuadFilterUnitState *__restrict f, __m128 in);

/** Four one-pole stages with feedback; returns the output of stage subType + 1. */
template <FilterSubType subType> __m128 LPMOOGquad(QuadFilterUnitState *__restrict f, __m128 in);

/** Sample and hold: takes a new (fed-back, soft-clipped) value every 1 / C0 samples. */
__m128 SNHquad(QuadFilterUnitState *__restrict f, __m128 in);
} // namespace ovk::filters
