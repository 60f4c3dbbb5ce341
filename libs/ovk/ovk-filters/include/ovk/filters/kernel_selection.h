/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/QuadFilterUnitState.h"

namespace ovk::filters
{
/**
 * The kernel for a (type, sub-type) pair, or nullptr when the pair has none.
 * Chosen once at set-up so the per-sample path never switches on the type.
 * Pure; callable from any thread. Only the <false> instance exists.
 */
template <bool Compensated>
QuadFilterKernel GetCompensatedQFPtrFilterUnit(FilterType type, FilterSubType subType);

template <> QuadFilterKernel GetCompensatedQFPtrFilterUnit<false>(FilterType type, FilterSubType subType);
} // namespace ovk::filters
