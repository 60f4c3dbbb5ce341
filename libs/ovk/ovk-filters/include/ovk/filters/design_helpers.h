/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/BasicTuningProvider.h"

// Small pieces shared by several coefficient designs. Single precision, like
// the kernels that consume the results: the rounding is part of the sound.
namespace ovk::filters::detail
{
/** Frequency in Hz of a note in semitones relative to 440 Hz (8.175799 Hz is note -69). */
inline float noteToFrequency(float note)
{
    return 8.175799f * BasicTuningProvider::twoToThe((note + 69.f) / 12.f);
}

/** 2 pi f in radians per second, f limited to [5 Hz, 0.3 * sampleRate]. */
inline float clampedOmega(float note, float sampleRate)
{
    float fc = noteToFrequency(note);
    if (fc < 5.f)
        return 31.415928f;
    if (fc > 0.3f * sampleRate)
        return 2.f * 3.14159265358979f * 0.3f * sampleRate;
    return 2.f * 3.14159265358979f * fc;
}

/** Rational approximation of tan(x), accurate on 0..pi/2 and cheaper than the library's. */
inline float tanApprox(float x)
{
    float x2 = x * x;
    float num = (((x2 - 378.f) * x2 + 17325.f) * x2 - 135135.f) * x;
    float den = (((28.f * x2 - 3150.f) * x2 + 62370.f) * x2) - 135135.f;
    return num / den;
}
} // namespace ovk::filters::detail
