/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

namespace ovk::filters
{
/**
 * Builds every constant table of the library (tuning, sinc, model
 * configurations) if not built yet. The library already does this while it
 * loads; hosts of the library may call it again on the main thread before
 * audio starts, to be independent of static-initialisation order. Thread-safe
 * and idempotent; the audio thread then only reads.
 */
void initializeTables();
} // namespace ovk::filters
