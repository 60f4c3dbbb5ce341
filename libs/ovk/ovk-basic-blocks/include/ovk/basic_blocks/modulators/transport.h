/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>

namespace ovk::basic_blocks::modulators
{
/**
 * The host transport as the modulators see it. Positions are in quarter-note
 * beats; between host updates the engine runs them on at the current tempo.
 */
struct Transport
{
    enum Status : uint32_t
    {
        PLAYING = 2,
        RECORDING = 4,
        LOOP_ACTIVE = 8,
    };

    uint16_t timeSigNumerator{4};
    uint16_t timeSigDenominator{4};
    uint32_t status{0};
    /** Beats per minute. */
    double tempo{120.0};
    double hostTimeInBeats{0.0};
    double timeInBeats{0.0};
    double lastBarStartInBeats{0.0};
};
} // namespace ovk::basic_blocks::modulators
