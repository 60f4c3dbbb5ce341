/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * One audio port's channels for one process call. Exactly one of data32 and
 * data64 is set, with channel_count pointers of frames_count samples each.
 */
#pragma once

#include <stdint.h>

#include "macros.h"

CLAP_EXTERN_C_BEGIN

typedef struct clap_audio_buffer
{
    float **data32;
    double **data64;
    uint32_t channel_count;
    /* Latency from the host to this buffer, in samples. */
    uint32_t latency;
    /* Bit n set: channel n holds one constant value over the whole block. */
    uint64_t constant_mask;
} clap_audio_buffer_t;

CLAP_EXTERN_C_END
