/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Transport positions travel as signed 64-bit fixed point numbers with 31
 * fractional bits: beats for the musical timeline, seconds for the clock.
 */
#pragma once

#include <stdint.h>

#include "macros.h"

static const CLAP_CONSTEXPR int64_t CLAP_BEATTIME_FACTOR = 1LL << 31;
static const CLAP_CONSTEXPR int64_t CLAP_SECTIME_FACTOR = 1LL << 31;

typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
