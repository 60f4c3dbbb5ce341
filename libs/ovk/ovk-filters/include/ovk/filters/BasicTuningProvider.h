/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

namespace ovk::filters::detail
{
/**
 * Equal-tempered tuning from two small power-of-two tables. The tables are
 * built when the library loads (see initializeTables); every function here is
 * then lock-free, allocation-free and safe on any thread.
 */
struct BasicTuningProvider
{
    /**
     * 2^x by coarse and linearly interpolated fine table. Saturates at 2^-15
     * below (and for NaN) and at 2^17 above, so it never reads past its tables.
     */
    static float twoToThe(float x);

    /**
     * Sine and cosine of 2 pi f / sampleRate for f = 440 * 2^(note / 12);
     * at or above half the sample rate gives the values at pi.
     */
    static void note_to_omega_ignoring_tuning(float note, float &sinOut, float &cosOut,
                                              float sampleRate);
};
} // namespace ovk::filters::detail
