/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/basic_blocks/modulators/transport.h"
#include <clap/events.h>

namespace ovk::basic_blocks::modulators
{
/**
 * Copies the host's transport event into `transport`; with no event (null) the
 * snapshot reads 4/4 at 120 beats per minute and keeps its last positions.
 * Positions are taken only while the host plays or records. Audio thread.
 */
inline void fromClapTransport(Transport &transport, const clap_event_transport_t *event)
{
    if (!event)
    {
        transport.timeSigNumerator = 4;
        transport.timeSigDenominator = 4;
        transport.status = 0;
        transport.tempo = 120.0;
        return;
    }

    constexpr double beatFactor = 1.0 / static_cast<double>(CLAP_BEATTIME_FACTOR);
    transport.tempo = event->tempo;
    if (event->flags & (CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_IS_RECORDING))
    {
        transport.hostTimeInBeats = static_cast<double>(event->song_pos_beats) * beatFactor;
        transport.timeInBeats = transport.hostTimeInBeats;
        transport.lastBarStartInBeats = static_cast<double>(event->bar_start) * beatFactor;
    }
    uint32_t status = 0;
    if (event->flags & CLAP_TRANSPORT_IS_PLAYING)
        status |= Transport::PLAYING;
    if (event->flags & CLAP_TRANSPORT_IS_RECORDING)
        status |= Transport::RECORDING;
    if (event->flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE)
        status |= Transport::LOOP_ACTIVE;
    transport.status = status;
    transport.timeSigNumerator = event->tsig_num;
    transport.timeSigDenominator = event->tsig_denom;
}
} // namespace ovk::basic_blocks::modulators
