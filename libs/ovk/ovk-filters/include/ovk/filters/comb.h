/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/filters/QuadFilterUnitState.h"

namespace ovk::filters
{
/** Samples in a comb delay line; the design keeps the delay within [12, 4084]. */
inline constexpr int combDelayLineSize = 4096;
/**
 * Floats per lane delay buffer: the circular line plus a 12-value tail that
 * mirrors its start, so the 12-tap interpolated read never has to wrap.
 */
inline constexpr int combDelayBufferFloats = combDelayLineSize + 12;

/**
 * Feedback comb for FilterType 8 and 25: a fractional delay of C0 samples read
 * through the shared 12-tap sinc table, C1 feedback through a soft clipper
 * (stored values stay within +-1), output C3 * tap + C2 * input. VariableMix
 * glides C2 and C3 per sample; otherwise they are read as they stand.
 *
 * Each active lane needs delayBuffers[k] pointing at combDelayBufferFloats
 * zeroed floats owned by the caller and writePositions[k] in 0..DelayLineSize-1;
 * inactive lanes are left untouched and output C2 * input. Instantiated in
 * the library for combDelayLineSize, with and without VariableMix.
 */
template <int DelayLineSize, bool VariableMix> __m128 COMBquad_SSE2(QuadFilterUnitState *__restrict f, __m128 in);
} // namespace ovk::filters
