/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/FilterCoefficientMaker.h"

/**
 * Resonance warp (FilterType 28-32): one to four biquad sections whose two
 * states are each passed through a saturating curve, taming the resonance.
 */
namespace ovk::filters::ResonanceWarp
{
/** Designs the next block for one of the five resonance-warp types; no output gain. */
void makeCoefficients(BasicCoefficientMaker &cm, FilterType type, float note, float resonance);

/** Sub-types 0 to 7 (curve base 0 tanh, 4 soft clip, plus sections - 1), each instantiated in the library. */
template <int SubType> __m128 process(QuadFilterUnitState *__restrict f, __m128 in);
} // namespace ovk::filters::ResonanceWarp
