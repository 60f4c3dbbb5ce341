/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <string>

#include <clap/entry.h>
#include <clap/factory/plugin-factory-as-vst3.h>
#include <clap/factory/plugin-factory.h>

namespace clapvst3
{
/**
 * The CLAP side of the file this adapter is linked into. The adapter never
 * refers to the plug-in's symbols directly: it finds its own file with dladdr,
 * opens it again with dlopen and looks up "clap_entry", exactly as a CLAP host
 * would, then initialises the entry once.
 */
class ClapModule
{
  public:
    /** The module, opened and initialised on first use; null when that failed. Main thread. */
    static ClapModule *instance();
    /** Deinitialises the entry and closes the extra library handle, if opened. Main thread. */
    static void shutdown();

    const clap_plugin_entry_t *entry() const { return clapEntry; }
    /** Never null for an opened module. */
    const clap_plugin_factory_t *pluginFactory() const { return factory; }
    /** The plug-in's VST3 factory information; null when it gives none. */
    const clap_plugin_factory_as_vst3_t *vst3Info() const { return vst3Factory; }
    const std::string &path() const { return filePath; }

  private:
    bool open();
    void close();

    void *handle{nullptr};
    std::string filePath;
    const clap_plugin_entry_t *clapEntry{nullptr};
    const clap_plugin_factory_t *factory{nullptr};
    const clap_plugin_factory_as_vst3_t *vst3Factory{nullptr};
};
} // namespace clapvst3
