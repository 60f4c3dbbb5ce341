/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

namespace ovk::filters::detail
{
/** Power-of-two tables behind twoToThe. */
struct TuningTables
{
    static constexpr int coarseSize = 32;
    static constexpr int fineSize = 1001;

    /** 2^(i - 15), i = 0..31. */
    float coarse[coarseSize];
    /** 2^(k / 1000), k = 0..1000. */
    float fine[fineSize];

    TuningTables();
};

/** Built on first call (thread-safe), and forced at library load by initializeTables. */
const TuningTables &tuningTables();
} // namespace ovk::filters::detail
