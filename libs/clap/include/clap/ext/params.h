/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Parameters: their descriptions, values and texts, and the flush through
 * which parameter events travel while the plug-in is not processing.
 */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "../events.h"
#include "../id.h"
#include "../macros.h"
#include "../plugin.h"
#include "../string-sizes.h"

CLAP_EXTERN_C_BEGIN

static const CLAP_CONSTEXPR char CLAP_EXT_PARAMS[] = "clap.params";

enum
{
    CLAP_PARAM_IS_STEPPED = 1 << 0,  /* integer values only */
    CLAP_PARAM_IS_PERIODIC = 1 << 1, /* wraps around, e.g. a phase */
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15, /* changes need a process call */
    CLAP_PARAM_IS_ENUM = 1 << 16,          /* stepped values with names */
};
typedef uint32_t clap_param_info_flags;

typedef struct clap_param_info
{
    clap_id id; /* stable across versions: hosts store automation under it */
    clap_param_info_flags flags;
    /* Handed back in parameter events for a fast lookup; may be null. */
    void *cookie;
    char name[CLAP_NAME_SIZE];
    /* Group path, parts separated by '/'. */
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
} clap_param_info_t;

typedef struct clap_plugin_params
{
    /* Main thread. */
    uint32_t(CLAP_ABI *count)(const clap_plugin_t *plugin);
    bool(CLAP_ABI *get_info)(const clap_plugin_t *plugin, uint32_t param_index, clap_param_info_t *param_info);
    bool(CLAP_ABI *get_value)(const clap_plugin_t *plugin, clap_id param_id, double *out_value);
    /* Writes a zero-terminated text of at most out_buffer_capacity bytes. */
    bool(CLAP_ABI *value_to_text)(const clap_plugin_t *plugin, clap_id param_id, double value, char *out_buffer,
                                  uint32_t out_buffer_capacity);
    bool(CLAP_ABI *text_to_value)(const clap_plugin_t *plugin, clap_id param_id, const char *param_value_text,
                                  double *out_value);
    /* Main thread while inactive, audio thread while active; never at the
     * same time as process. */
    void(CLAP_ABI *flush)(const clap_plugin_t *plugin, const clap_input_events_t *in, const clap_output_events_t *out);
} clap_plugin_params_t;

enum
{
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3, /* only while inactive */
};
typedef uint32_t clap_param_rescan_flags;

enum
{
    CLAP_PARAM_CLEAR_ALL = 1 << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2,
};
typedef uint32_t clap_param_clear_flags;

typedef struct clap_host_params
{
    /* Main thread. */
    void(CLAP_ABI *rescan)(const clap_host_t *host, clap_param_rescan_flags flags);
    /* Main thread. */
    void(CLAP_ABI *clear)(const clap_host_t *host, clap_id param_id, clap_param_clear_flags flags);
    /* Any thread: ask for a flush (or a process call) soon. */
    void(CLAP_ABI *request_flush)(const clap_host_t *host);
} clap_host_params_t;

CLAP_EXTERN_C_END
