/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * What a CLAP-as-VST3 adapter asks the library for to fill in the VST3
 * factory and class information. Every field may be null: the adapter then
 * derives its own value from the CLAP descriptor.
 */
#pragma once

#include <stdint.h>

#include "../macros.h"

CLAP_EXTERN_C_BEGIN

static const CLAP_CONSTEXPR char CLAP_PLUGIN_FACTORY_INFO_VST3[] = "clap.plugin-factory-info-as-vst3/0";

typedef uint8_t array_of_16_bytes[16];

/* Per plug-in VST3 class information. */
typedef struct clap_plugin_info_as_vst3
{
    const char *vendor;
    /* The VST3 class id; null lets the adapter hash one from the plug-in id. */
    const array_of_16_bytes *componentId;
    /* VST3 sub-categories separated by '|'. */
    const char *features;
} clap_plugin_info_as_vst3_t;

/* VST3 factory information (the PFactoryInfo vendor, url and e-mail). */
typedef struct clap_plugin_factory_as_vst3
{
    const char *vendor;
    const char *vendor_url;
    const char *email_contact;

    /* Null when the plug-in at that index gives no VST3 information. */
    const clap_plugin_info_as_vst3_t *(CLAP_ABI *get_vst3_info)(const struct clap_plugin_factory_as_vst3 *factory,
                                                                uint32_t index);
} clap_plugin_factory_as_vst3_t;

CLAP_EXTERN_C_END
