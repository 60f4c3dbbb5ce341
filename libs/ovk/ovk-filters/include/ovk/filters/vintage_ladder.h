/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/FilterCoefficientMaker.h"

/** Transistor-ladder models run above the sample rate inside the kernel (FilterType 10). */
namespace ovk::filters::VintageLadder
{
/**
 * Designs the next block for sub-type 0/1 (Runge-Kutta, plain/compensated)
 * or 2/3 (Huovilainen, plain/compensated); other sub-types design nothing.
 */
void makeCoefficients(BasicCoefficientMaker &cm, FilterSubType subType, float note, float resonance);

/** Four-stage nonlinear ladder, one fourth-order Runge-Kutta step per quarter sample. */
namespace RK
{
__m128 process(QuadFilterUnitState *__restrict f, __m128 in);
}

/** Huovilainen's ladder at twice the sample rate. */
namespace Huov
{
__m128 process(QuadFilterUnitState *__restrict f, __m128 in);
}
} // namespace ovk::filters::VintageLadder
