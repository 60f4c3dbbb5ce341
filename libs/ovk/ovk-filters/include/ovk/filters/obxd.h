/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/FilterCoefficientMaker.h"

/**
 * The OB-Xd filters: a two-pole state-variable core with nonlinear damping
 * (FilterType 11, 20, 21, 22) and a four-stage zero-delay ladder with an
 * arctangent first stage whose stage outputs are mixed by mode (12, 35).
 */
namespace ovk::filters::OBXDFilter
{
enum Poles : int32_t
{
    TWO_POLE = 0,
    FOUR_POLE = 1,
    XPANDER = 2,
};

/**
 * How process_4_pole mixes its input u and stage outputs y1..y4: 0 the
 * morph weights C4..C7, 1..4 one stage, 5 legacy 24 dB, 6..16 the Xpander
 * high-pass, band-pass, notch and phaser mixes.
 */
using FourPoleMode = int32_t;

/**
 * Designs the next block. mode (two-pole only): 4 * pushed + 0 low-pass,
 * 1 band-pass, 2 high-pass, 3 notch. morph with extra in [0, 1] crossfades
 * the four-pole stages 1 to 4. Resonance is held to 0..1 and the cutoff
 * below half the sample rate, so the kernels stay stable at every host rate.
 */
void makeCoefficients(BasicCoefficientMaker &cm, Poles poles, float note, float resonance, int mode,
                      float sampleRateInv, bool morph, float extra);

__m128 process_2_pole(QuadFilterUnitState *__restrict f, __m128 in);

/** Instantiated in the library for modes 0 to 16. */
template <FourPoleMode Mode> __m128 process_4_pole(QuadFilterUnitState *__restrict f, __m128 in);
} // namespace ovk::filters::OBXDFilter
