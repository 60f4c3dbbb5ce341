/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

namespace ovk::filters::utilities
{
/**
 * 12-tap windowed-sinc interpolators (Blackman window, cutoff 0.455) for 257
 * fractional positions j / 256. Rows are 16-byte aligned so a row loads as
 * three four-lane vectors.
 */
struct SincTable
{
    static constexpr int rows = 257;
    static constexpr int taps = 12;

    alignas(16) float sinctable[rows][taps];

    SincTable();
};

/**
 * The process-wide table, built when the library loads and read-only after:
 * any thread may read it without locks.
 */
extern const SincTable globalSincTable;
} // namespace ovk::filters::utilities
