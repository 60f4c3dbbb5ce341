/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Timed events between host and plug-in. Every event starts with the common
 * header; its size field lets a reader skip types it does not know.
 */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "fixedpoint.h"
#include "id.h"
#include "macros.h"

CLAP_EXTERN_C_BEGIN

typedef struct clap_event_header
{
    uint32_t size;     /* of the whole event, header included */
    uint32_t time;     /* sample offset inside the current block */
    uint16_t space_id; /* CLAP_CORE_EVENT_SPACE_ID for the types below */
    uint16_t type;
    uint32_t flags; /* clap_event_flags */
} clap_event_header_t;

static const CLAP_CONSTEXPR uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

enum clap_event_flags
{
    /* Comes from a live performance rather than a timeline. */
    CLAP_EVENT_IS_LIVE = 1 << 0,
    /* Must not be recorded by the host. */
    CLAP_EVENT_DONT_RECORD = 1 << 1,
};

/* Event types of the core space. */
enum
{
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

/* Note on, off, choke and end. -1 in note_id, port_index, channel or key is a
 * wildcard. */
typedef struct clap_event_note
{
    clap_event_header_t header;
    int32_t note_id;
    int16_t port_index;
    int16_t channel; /* 0..15 */
    int16_t key;     /* 0..127 */
    double velocity; /* 0..1 */
} clap_event_note_t;

enum
{
    CLAP_NOTE_EXPRESSION_VOLUME = 0,     /* gain, 0..4 */
    CLAP_NOTE_EXPRESSION_PAN = 1,        /* 0 left, 0.5 centre, 1 right */
    CLAP_NOTE_EXPRESSION_TUNING = 2,     /* semitones, -120..120 */
    CLAP_NOTE_EXPRESSION_VIBRATO = 3,    /* 0..1 */
    CLAP_NOTE_EXPRESSION_EXPRESSION = 4, /* 0..1 */
    CLAP_NOTE_EXPRESSION_BRIGHTNESS = 5, /* 0..1 */
    CLAP_NOTE_EXPRESSION_PRESSURE = 6,   /* 0..1 */
};
typedef int32_t clap_note_expression;

typedef struct clap_event_note_expression
{
    clap_event_header_t header;
    clap_note_expression expression_id;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_note_expression_t;

/* A new plain value for a parameter. cookie is the one the plug-in gave in
 * its parameter info, or null. */
typedef struct clap_event_param_value
{
    clap_event_header_t header;
    clap_id param_id;
    void *cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_param_value_t;

/* A modulation offset on top of the parameter's value. */
typedef struct clap_event_param_mod
{
    clap_event_header_t header;
    clap_id param_id;
    void *cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
} clap_event_param_mod_t;

/* Begin and end of a user's edit of one parameter. */
typedef struct clap_event_param_gesture
{
    clap_event_header_t header;
    clap_id param_id;
} clap_event_param_gesture_t;

enum clap_transport_flags
{
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7,
};

/* Transport state at the event's time; fields not covered by a flag hold
 * nothing meaningful. */
typedef struct clap_event_transport
{
    clap_event_header_t header;
    uint32_t flags; /* clap_transport_flags */

    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;

    double tempo;     /* beats per minute */
    double tempo_inc; /* tempo change per sample until the next transport event */

    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;

    clap_beattime bar_start; /* start of the current bar */
    int32_t bar_number;      /* 0 for the first bar */

    uint16_t tsig_num;
    uint16_t tsig_denom;
} clap_event_transport_t;

typedef struct clap_event_midi
{
    clap_event_header_t header;
    uint16_t port_index;
    uint8_t data[3];
} clap_event_midi_t;

/* The buffer belongs to the sender and lives until the end of the call. */
typedef struct clap_event_midi_sysex
{
    clap_event_header_t header;
    uint16_t port_index;
    const uint8_t *buffer;
    uint32_t size;
} clap_event_midi_sysex_t;

typedef struct clap_event_midi2
{
    clap_event_header_t header;
    uint16_t port_index;
    uint32_t data[4];
} clap_event_midi2_t;

/* Events the host hands in, sorted by time. */
typedef struct clap_input_events
{
    void *ctx;
    uint32_t(CLAP_ABI *size)(const struct clap_input_events *list);
    /* The event stays valid until the end of the call it was given in. */
    const clap_event_header_t *(CLAP_ABI *get)(const struct clap_input_events *list, uint32_t index);
} clap_input_events_t;

/* Events the plug-in hands out; the host copies each one. Answers false when
 * the event could not be queued. */
typedef struct clap_output_events
{
    void *ctx;
    bool(CLAP_ABI *try_push)(const struct clap_output_events *list, const clap_event_header_t *event);
} clap_output_events_t;

CLAP_EXTERN_C_END
