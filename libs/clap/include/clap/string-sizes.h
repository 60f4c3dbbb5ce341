/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Capacities of the fixed text arrays inside ABI records, terminating zero
 * included.
 */
#pragma once

enum
{
    CLAP_NAME_SIZE = 256,
    CLAP_PATH_SIZE = 1024,
};
