/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Identifiers of parameters, ports, timers and menu actions.
 */
#pragma once

#include <stdint.h>

#include "macros.h"

typedef uint32_t clap_id;

/* All bits set: "no id", e.g. an audio port without an in-place partner. */
static const CLAP_CONSTEXPR clap_id CLAP_INVALID_ID = UINT32_MAX;
