/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/FilterCoefficientMaker.h"

/**
 * The K35 two-pole: trapezoidal one-pole stages around a saturating feedback
 * loop (FilterType 13 low-pass, 14 high-pass).
 */
namespace ovk::filters::K35Filter
{
/**
 * Designs the K35 coefficients for the next block. saturation: 0 linear loop,
 * 1..4 fully saturated with that drive, in between a blend. Resonance is
 * mapped to the loop gain k in [0.01, 1.96], so the high-pass may divide by k.
 */
void makeCoefficients(BasicCoefficientMaker &cm, float note, float resonance, bool lowpass, float saturation,
                      float sampleRate, float sampleRateInv);

__m128 process_lp(QuadFilterUnitState *__restrict f, __m128 in);
__m128 process_hp(QuadFilterUnitState *__restrict f, __m128 in);
} // namespace ovk::filters::K35Filter
