/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <clap/clap.h>

namespace plenna::testhost
{

/**
 * A loaded .clap file, opened the way a DAW opens it: dlopen, dlsym of
 * "clap_entry", a version check and the entry's init with the file's path.
 * The destructor calls deinit and closes the library; destroy every plug-in
 * made from it first. Main thread only.
 */
class PluginLibrary
{
  public:
    /** Null, with the reason in *error, when any step fails. */
    static std::unique_ptr<PluginLibrary> open(const std::filesystem::path &path, std::string *error = nullptr);
    ~PluginLibrary();

    PluginLibrary(const PluginLibrary &) = delete;
    PluginLibrary &operator=(const PluginLibrary &) = delete;

    const clap_plugin_entry *entry() const noexcept { return _entry; }
    /** The entry's get_factory for that id (null when it has none). */
    const void *factory(const char *id) const noexcept;
    const clap_plugin_factory *pluginFactory() const noexcept;

  private:
    PluginLibrary(void *handle, const clap_plugin_entry *entry) noexcept : _handle(handle), _entry(entry) {}

    void *_handle;
    const clap_plugin_entry *_entry;
};

} // namespace plenna::testhost
