/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * The host's log, which the plug-in writes diagnostics and misbehaviour
 * reports to.
 */
#pragma once

#include <stdint.h>

#include "../macros.h"
#include "../plugin.h"

CLAP_EXTERN_C_BEGIN

static const CLAP_CONSTEXPR char CLAP_EXT_LOG[] = "clap.log";

enum
{
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    /* The host broke the ABI's rules. */
    CLAP_LOG_HOST_MISBEHAVING = 5,
    /* The plug-in broke them. */
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
typedef int32_t clap_log_severity;

/* Any thread, including the audio thread. */
typedef struct clap_host_log
{
    void(CLAP_ABI *log)(const clap_host_t *host, clap_log_severity severity, const char *msg);
} clap_host_log_t;

CLAP_EXTERN_C_END
