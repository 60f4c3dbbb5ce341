/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * The ABI version a plug-in or host is built against.
 */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "macros.h"

CLAP_EXTERN_C_BEGIN

typedef struct clap_version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;

#define CLAP_VERSION_MAJOR 1
#define CLAP_VERSION_MINOR 2
#define CLAP_VERSION_REVISION 6

#define CLAP_VERSION_INIT                                                                                              \
    {                                                                                                                  \
        (uint32_t) CLAP_VERSION_MAJOR, (uint32_t)CLAP_VERSION_MINOR, (uint32_t)CLAP_VERSION_REVISION                   \
    }

/* True when the version these headers declare is older than the given one, comparing major, then
   minor, then revision: with 1.2.6, CLAP_VERSION_LT(1, 3, 0) holds because minor 2 < 3, and
   CLAP_VERSION_LT(1, 2, 6) does not. */
#define CLAP_VERSION_LT(maj, min, rev)                                                                                 \
    ((CLAP_VERSION_MAJOR < (maj)) || ((maj) == CLAP_VERSION_MAJOR && CLAP_VERSION_MINOR < (min)) ||                    \
     ((maj) == CLAP_VERSION_MAJOR && (min) == CLAP_VERSION_MINOR && CLAP_VERSION_REVISION < (rev)))
#define CLAP_VERSION_EQ(maj, min, rev)                                                                                 \
    ((maj) == CLAP_VERSION_MAJOR && (min) == CLAP_VERSION_MINOR && (rev) == CLAP_VERSION_REVISION)
/* Defined as the negation of CLAP_VERSION_LT, so the argument order is the same. */
#define CLAP_VERSION_GE(maj, min, rev) (!CLAP_VERSION_LT(maj, min, rev))

static const CLAP_CONSTEXPR clap_version_t CLAP_VERSION = CLAP_VERSION_INIT;

/* Every 1.x release is binary compatible with every other; 0.x were drafts. */
static inline CLAP_CONSTEXPR bool clap_version_is_compatible(const clap_version_t v)
{
    /* Only the major number is checked: {0, 9, 0} fails, while {1, 0, 0} and {2, 0, 0} both pass. */
    return v.major >= 1;
}

CLAP_EXTERN_C_END
