/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 *
 * A plug-in extension a CLAP-as-VST3 adapter asks for to map note ports onto
 * VST3 event buses.
 */
#pragma once

#include <stdint.h>

#include "../macros.h"
#include "../plugin.h"

CLAP_EXTERN_C_BEGIN

static const CLAP_CONSTEXPR char CLAP_PLUGIN_AS_VST3[] = "clap.plugin-info-as-vst3/0";

typedef struct clap_plugin_as_vst3
{
    /* MIDI channels the adapter shows for the note port. */
    uint32_t(CLAP_ABI *getNumMIDIChannels)(const clap_plugin_t *plugin, uint32_t note_port);
    /* Bit mask of the CLAP note expressions (1 << CLAP_NOTE_EXPRESSION_...)
     * the plug-in reacts to. */
    uint32_t(CLAP_ABI *supportedNoteExpressions)(const clap_plugin_t *plugin);
} clap_plugin_as_vst3_t;

CLAP_EXTERN_C_END
