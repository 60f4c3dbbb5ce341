/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/FilterCoefficientMaker.h"

/**
 * Tri-pole (FilterType 33): three saturating one-pole stages, each low-pass
 * or high-pass, in a loop closed by a shaped feedback path and solved per
 * sample by three Newton passes.
 */
namespace ovk::filters::TriPoleFilter
{
/** Designs the three stage gains and the (negative) feedback gain for the next block. */
void makeCoefficients(BasicCoefficientMaker &cm, float note, float resonance);

/**
 * Sub-type = 4 * tap + pattern, 0 to 11, each instantiated in the library.
 * Pattern 0 L/L/L, 1 L/H/L, 2 H/L/H, 3 H/H/H; tap 0, 1 returns the first or
 * second stage, 2 the solved feedback value (all scaled by 0.25).
 */
template <int SubType> __m128 process(QuadFilterUnitState *__restrict f, __m128 in);
} // namespace ovk::filters::TriPoleFilter
