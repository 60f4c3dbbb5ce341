/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <clap/ext/context-menu.h>
#include <clap/host.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ovk::clap_juce_shim
{
/** The host's context-menu extension, under its final id or else its draft id; may be null. */
const clap_host_context_menu_t *mhGetExt(const clap_host_t *host);

/**
 * Appends the host's own entries for parameter `paramId` (automation, MIDI learn
 * and the like) to `menu`, after a separator when the host adds any. Choosing one
 * asks the host to perform it. Does nothing for a null host or one without the
 * extension. Main thread.
 */
void populateMenuForClapParam(juce::PopupMenu &menu, clap_id paramId, const clap_host_t *host);

/** The builder's add-item function; the host calls it while it describes its entries. */
bool mhAddItem(const clap_context_menu_builder_t *builder, clap_context_menu_item_kind_t kind, const void *item);
/** True for exactly the item kinds `mhAddItem` turns into menu items. */
bool mhSupports(const clap_context_menu_builder_t *builder, clap_context_menu_item_kind_t kind);
} // namespace ovk::clap_juce_shim
