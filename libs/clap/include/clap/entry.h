/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * The one symbol a plug-in library exports: the host finds it with dlsym
 * under the name "clap_entry".
 */
#pragma once

#include <stdbool.h>

#include "macros.h"
#include "version.h"

CLAP_EXTERN_C_BEGIN

typedef struct clap_plugin_entry
{
    clap_version_t clap_version;

    /* Main thread, before any factory use; plugin_path is the library's own
     * file. */
    bool(CLAP_ABI *init)(const char *plugin_path);

    /* Main thread, after the last plug-in is destroyed. */
    void(CLAP_ABI *deinit)(void);

    /* Answers the factory of that id (e.g. CLAP_PLUGIN_FACTORY_ID) or null. */
    const void *(CLAP_ABI *get_factory)(const char *factory_id);
} clap_plugin_entry_t;

/* Defined by the plug-in library. */
CLAP_EXPORT extern const clap_plugin_entry_t clap_entry;

CLAP_EXTERN_C_END
