/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Lets the host switch single audio ports on and off, e.g. a side chain that
 * is not connected.
 */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "../macros.h"
#include "../plugin.h"

CLAP_EXTERN_C_BEGIN

static const CLAP_CONSTEXPR char CLAP_EXT_AUDIO_PORTS_ACTIVATION[] = "clap.audio-ports-activation/2";
/* The id used while the extension was a draft; hosts of that time ask for it. */
static const CLAP_CONSTEXPR char CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT[] = "clap.audio-ports-activation/draft-2";

typedef struct clap_plugin_audio_ports_activation
{
    /* Any thread. True when set_active may be called while processing. */
    bool(CLAP_ABI *can_activate_while_processing)(const clap_plugin_t *plugin);

    /* Main thread, or audio thread while processing when allowed above.
     * sample_size is 32, 64 or 0 for "not given". */
    bool(CLAP_ABI *set_active)(const clap_plugin_t *plugin, bool is_input, uint32_t port_index, bool is_active,
                               uint32_t sample_size);
} clap_plugin_audio_ports_activation_t;

CLAP_EXTERN_C_END
