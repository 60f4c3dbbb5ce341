/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/FilterCoefficientMaker.h"

/** The four-stage coupled diode ladder (FilterType 15). */
namespace ovk::filters::DiodeLadderFilter
{
/** Designs the ladder's stage gains and couplings; resonance maps to k = 16 r in [0, 16]. */
void makeCoefficients(BasicCoefficientMaker &cm, float note, float resonance);

/**
 * One sample of the ladder. Every instance updates all four stages; the
 * sub-type (0..3, each instantiated in the library) only chooses the stage
 * whose output is returned (6, 12, 18, 24 dB).
 */
template <int SubType> __m128 process(QuadFilterUnitState *__restrict f, __m128 in);
} // namespace ovk::filters::DiodeLadderFilter
