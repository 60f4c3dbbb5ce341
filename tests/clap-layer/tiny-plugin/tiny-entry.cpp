/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The tiny plug-in as a .clap file: its entry and plug-in factory.

#include <cstring>
#include <new>

#include "tiny-plugin.h"

namespace
{
using plenna::tinyplugin::TinyPlugin;

// Exposes the tiny plug-in to a CLAP host. The exported entry answers only the plug-in factory id.
// That factory lists one descriptor and builds a TinyPlugin for a matching id. Init returns true
// for any path, and deinit does nothing.
const clap_plugin_factory factory{
    [](const clap_plugin_factory *) noexcept -> uint32_t { return 1; },
    [](const clap_plugin_factory *, uint32_t index) noexcept -> const clap_plugin_descriptor * {
        return index == 0 ? plenna::tinyplugin::descriptor() : nullptr;
    },
    [](const clap_plugin_factory *, const clap_host *host, const char *id) noexcept -> const clap_plugin * {
        if (!host || !id || std::strcmp(id, plenna::tinyplugin::pluginId) != 0)
            return nullptr;
        // With nothrow, a failed allocation cannot escape the noexcept lambda; the host gets
        // nullptr instead.
        auto plugin = new (std::nothrow) TinyPlugin(host);
        return plugin ? plugin->clapPlugin() : nullptr;
    },
};
} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry{
    CLAP_VERSION,
    [](const char *) noexcept { return true; },
    []() noexcept {},
    [](const char *id) noexcept -> const void * {
        return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
    },
};
