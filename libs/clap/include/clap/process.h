/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * The record of one audio callback and what the plug-in answers to it.
 */
#pragma once

#include <stdint.h>

#include "audio-buffer.h"
#include "events.h"
#include "macros.h"

CLAP_EXTERN_C_BEGIN

enum
{
    /* Processing failed; the host discards the output. */
    CLAP_PROCESS_ERROR = 0,
    /* Keep calling. */
    CLAP_PROCESS_CONTINUE = 1,
    /* Keep calling while the input or output is not silent. */
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    /* Keep calling until the tail reported by the plug-in has run out. */
    CLAP_PROCESS_TAIL = 3,
    /* No more calls needed until there is input or an event. */
    CLAP_PROCESS_SLEEP = 4,
};
typedef int32_t clap_process_status;

typedef struct clap_process
{
    /* Running sample count, -1 when the host has none. */
    int64_t steady_time;
    uint32_t frames_count;
    /* Null while the host is free-running. */
    const clap_event_transport_t *transport;

    const clap_audio_buffer_t *audio_inputs;
    clap_audio_buffer_t *audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;

    const clap_input_events_t *in_events;
    const clap_output_events_t *out_events;
} clap_process_t;

CLAP_EXTERN_C_END
