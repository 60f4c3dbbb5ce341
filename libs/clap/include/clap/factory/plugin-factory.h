/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * The factory through which a host lists and creates the library's plug-ins.
 */
#pragma once

#include <stdint.h>

#include "../host.h"
#include "../macros.h"
#include "../plugin.h"

CLAP_EXTERN_C_BEGIN

static const CLAP_CONSTEXPR char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

/* Every call may come from any thread, but never at the same time as another. */
typedef struct clap_plugin_factory
{
    uint32_t(CLAP_ABI *get_plugin_count)(const struct clap_plugin_factory *factory);

    /* Null for an index out of range. */
    const clap_plugin_descriptor_t *(CLAP_ABI *get_plugin_descriptor)(const struct clap_plugin_factory *factory,
                                                                      uint32_t index);

    /* Null for an unknown id or on failure. The new plug-in still needs init. */
    const clap_plugin_t *(CLAP_ABI *create_plugin)(const struct clap_plugin_factory *factory, const clap_host_t *host,
                                                   const char *plugin_id);
} clap_plugin_factory_t;

CLAP_EXTERN_C_END
