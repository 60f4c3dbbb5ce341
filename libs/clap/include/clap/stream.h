/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Byte streams the host hands over for state transfer. Both calls may move
 * fewer bytes than asked: read answers the count read, 0 at the end, negative
 * on error; write answers the count written or negative on error.
 */
#pragma once

#include <stdint.h>

#include "macros.h"

CLAP_EXTERN_C_BEGIN

typedef struct clap_istream
{
    void *ctx;
    int64_t(CLAP_ABI *read)(const struct clap_istream *stream, void *buffer, uint64_t size);
} clap_istream_t;

typedef struct clap_ostream
{
    void *ctx;
    int64_t(CLAP_ABI *write)(const struct clap_ostream *stream, const void *buffer, uint64_t size);
} clap_ostream_t;

CLAP_EXTERN_C_END
