/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Saving and restoring the plug-in's state through host streams.
 */
#pragma once

#include <stdbool.h>

#include "../macros.h"
#include "../plugin.h"
#include "../stream.h"

CLAP_EXTERN_C_BEGIN

static const CLAP_CONSTEXPR char CLAP_EXT_STATE[] = "clap.state";

/* Main thread. */
typedef struct clap_plugin_state
{
    bool(CLAP_ABI *save)(const clap_plugin_t *plugin, const clap_ostream_t *stream);
    bool(CLAP_ABI *load)(const clap_plugin_t *plugin, const clap_istream_t *stream);
} clap_plugin_state_t;

/* Main thread. */
typedef struct clap_host_state
{
    /* The state changed in a way the host would not notice itself. */
    void(CLAP_ABI *mark_dirty)(const clap_host_t *host);
} clap_host_state_t;

CLAP_EXTERN_C_END
