/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * The host as a plug-in sees it.
 */
#pragma once

#include "macros.h"
#include "version.h"

CLAP_EXTERN_C_BEGIN

typedef struct clap_host
{
    clap_version_t clap_version;

    void *host_data; /* the host's own, never touched by the plug-in */

    const char *name;    /* mandatory */
    const char *vendor;  /* may be null */
    const char *url;     /* may be null */
    const char *version; /* mandatory */

    /* Any thread. Answers the host's extension record of that id or null. */
    const void *(CLAP_ABI *get_extension)(const struct clap_host *host, const char *extension_id);

    /* Any thread: ask for deactivate and activate again. */
    void(CLAP_ABI *request_restart)(const struct clap_host *host);

    /* Any thread: ask for activation and processing. */
    void(CLAP_ABI *request_process)(const struct clap_host *host);

    /* Any thread: ask for a call of the plug-in's on_main_thread. */
    void(CLAP_ABI *request_callback)(const struct clap_host *host);
} clap_host_t;

CLAP_EXTERN_C_END
