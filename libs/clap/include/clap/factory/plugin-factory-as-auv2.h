/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * What a CLAP-as-AUv2 adapter asks the library for: the manufacturer and,
 * per plug-in, the Audio Unit type and subtype codes.
 */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "../macros.h"

CLAP_EXTERN_C_BEGIN

static const CLAP_CONSTEXPR char CLAP_PLUGIN_FACTORY_INFO_AUV2[] = "clap.plugin-factory-info-as-auv2.draft0";

/* Four-character codes, each zero-terminated. */
typedef struct clap_plugin_info_as_auv2
{
    char au_type[5]; /* e.g. "aufx" for an effect */
    char au_subt[5];
} clap_plugin_info_as_auv2_t;

typedef struct clap_plugin_factory_as_auv2
{
    const char *manufacturer_code; /* four characters */
    const char *manufacturer_name;

    /* Fills info for the plug-in at that index; false leaves it untouched. */
    bool(CLAP_ABI *get_auv2_info)(const struct clap_plugin_factory_as_auv2 *factory, uint32_t index,
                                  clap_plugin_info_as_auv2_t *info);
} clap_plugin_factory_as_auv2_t;

CLAP_EXTERN_C_END
