/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * The plug-in's descriptor and the record a host drives it through.
 */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "host.h"
#include "macros.h"
#include "process.h"
#include "version.h"

CLAP_EXTERN_C_BEGIN

typedef struct clap_plugin_descriptor
{
    clap_version_t clap_version;

    const char *id;   /* mandatory, reverse-domain form; hosts key projects on it */
    const char *name; /* mandatory */
    const char *vendor;
    const char *url;
    const char *manual_url;
    const char *support_url;
    const char *version;
    const char *description;

    /* Null-terminated array of feature texts such as "audio-effect". */
    const char *const *features;
} clap_plugin_descriptor_t;

typedef struct clap_plugin
{
    const clap_plugin_descriptor_t *desc;

    void *plugin_data; /* the plug-in's own, never touched by the host */

    /* Main thread, once, before anything else but destroy. */
    bool(CLAP_ABI *init)(const struct clap_plugin *plugin);

    /* Main thread; frees the plug-in. Deactivated first. */
    void(CLAP_ABI *destroy)(const struct clap_plugin *plugin);

    /* Main thread. Every process call then has between min and max frames. */
    bool(CLAP_ABI *activate)(const struct clap_plugin *plugin, double sample_rate, uint32_t min_frames_count,
                             uint32_t max_frames_count);
    void(CLAP_ABI *deactivate)(const struct clap_plugin *plugin);

    /* Audio thread, while active. */
    bool(CLAP_ABI *start_processing)(const struct clap_plugin *plugin);
    void(CLAP_ABI *stop_processing)(const struct clap_plugin *plugin);

    /* Audio thread, while active: clear buffers and voices. */
    void(CLAP_ABI *reset)(const struct clap_plugin *plugin);

    /* Audio thread, between start_processing and stop_processing. */
    clap_process_status(CLAP_ABI *process)(const struct clap_plugin *plugin, const clap_process_t *process);

    /* Any thread. Answers the plug-in's extension record of that id or null. */
    const void *(CLAP_ABI *get_extension)(const struct clap_plugin *plugin, const char *id);

    /* Main thread, after the plug-in asked the host's request_callback. */
    void(CLAP_ABI *on_main_thread)(const struct clap_plugin *plugin);
} clap_plugin_t;

CLAP_EXTERN_C_END
