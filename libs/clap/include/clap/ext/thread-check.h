/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Tells the plug-in whether the calling thread is the host's main or audio
 * thread.
 */
#pragma once

#include <stdbool.h>

#include "../macros.h"
#include "../plugin.h"

CLAP_EXTERN_C_BEGIN

static const CLAP_CONSTEXPR char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

/* Any thread. */
typedef struct clap_host_thread_check
{
    bool(CLAP_ABI *is_main_thread)(const clap_host_t *host);
    bool(CLAP_ABI *is_audio_thread)(const clap_host_t *host);
} clap_host_thread_check_t;

CLAP_EXTERN_C_END
