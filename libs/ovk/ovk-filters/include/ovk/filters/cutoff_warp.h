/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/FilterCoefficientMaker.h"

/**
 * Cutoff warp (FilterType 16-19, 27): one to four biquad sections whose state
 * feedback passes through a saturating curve, so drive bends the cutoff.
 */
namespace ovk::filters::CutoffWarp
{
/**
 * Designs the next block for one of the five cutoff-warp types. The sub-type
 * (curve base 0 tanh, 4 soft clip, 8 OJD, plus sections - 1) sets the
 * low-pass and high-pass output gain.
 */
void makeCoefficients(BasicCoefficientMaker &cm, FilterType type, FilterSubType subType, float note, float resonance);

/** Sub-types 0 to 11, each instantiated in the library; one kernel serves all five types. */
template <int SubType> __m128 process(QuadFilterUnitState *__restrict f, __m128 in);
} // namespace ovk::filters::CutoffWarp
