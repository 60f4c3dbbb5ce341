/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * The delay a plug-in adds to its audio, for the host's delay compensation.
 */
#pragma once

#include <stdint.h>

#include "../macros.h"
#include "../plugin.h"

CLAP_EXTERN_C_BEGIN

static const CLAP_CONSTEXPR char CLAP_EXT_LATENCY[] = "clap.latency";

/* Main thread, while being activated or active. */
typedef struct clap_plugin_latency
{
    /* In samples. */
    uint32_t(CLAP_ABI *get)(const clap_plugin_t *plugin);
} clap_plugin_latency_t;

/* Main thread, while being activated. The latency may change only inside activate;
 * an active plug-in whose latency should change asks for a restart instead. */
typedef struct clap_host_latency
{
    void(CLAP_ABI *changed)(const clap_host_t *host);
} clap_host_latency_t;

CLAP_EXTERN_C_END
