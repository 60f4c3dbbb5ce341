/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Periodic main-thread callbacks driven by the host's event loop.
 */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "../id.h"
#include "../macros.h"
#include "../plugin.h"

CLAP_EXTERN_C_BEGIN

static const CLAP_CONSTEXPR char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

/* Main thread. */
typedef struct clap_plugin_timer_support
{
    void(CLAP_ABI *on_timer)(const clap_plugin_t *plugin, clap_id timer_id);
} clap_plugin_timer_support_t;

/* Main thread. The host may fire at a coarser period than asked. */
typedef struct clap_host_timer_support
{
    bool(CLAP_ABI *register_timer)(const clap_host_t *host, uint32_t period_ms, clap_id *timer_id);
    bool(CLAP_ABI *unregister_timer)(const clap_host_t *host, clap_id timer_id);
} clap_host_timer_support_t;

CLAP_EXTERN_C_END
