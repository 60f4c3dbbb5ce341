/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plenna/testhost/plugin-library.h"

#include <dlfcn.h>

namespace plenna::testhost
{
namespace
{
std::unique_ptr<PluginLibrary> fail(std::string *error, std::string why)
{
    if (error)
        *error = std::move(why);
    return nullptr;
}
} // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::open(const std::filesystem::path &path, std::string *error)
{
    // RTLD_NOW resolves every symbol at load, so a missing one fails here instead of mid-run.
    // RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char *why = dlerror();
        return fail(error, "dlopen failed: " + std::string(why ? why : "unknown error"));
    }
    auto entry = static_cast<const clap_plugin_entry *>(dlsym(handle, "clap_entry"));
    if (!entry)
    {
        // Each failure after dlopen closes the handle before returning, so a null result leaves
        // nothing loaded.
        dlclose(handle);
        return fail(error, path.string() + " exports no clap_entry");
    }
    if (!clap_version_is_compatible(entry->clap_version))
    {
        dlclose(handle);
        return fail(error, path.string() + " is built for an incompatible CLAP version");
    }
    // All three entry functions are checked first, because the destructor calls deinit
    // unconditionally.
    if (!entry->init || !entry->deinit || !entry->get_factory)
    {
        dlclose(handle);
        return fail(error, path.string() + " has an incomplete clap_entry");
    }
    // The plug-in receives an absolute path even when the caller passed a relative one.
    const auto absolute = std::filesystem::absolute(path).string();
    if (!entry->init(absolute.c_str()))
    {
        dlclose(handle);
        return fail(error, path.string() + ": clap_entry.init failed");
    }
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle, entry));
}

PluginLibrary::~PluginLibrary()
{
    // deinit must come before dlclose, since the entry's code lives in the library.
    _entry->deinit();
    dlclose(_handle);
}

const void *PluginLibrary::factory(const char *id) const noexcept
{
    return _entry->get_factory(id);
}

const clap_plugin_factory *PluginLibrary::pluginFactory() const noexcept
{
    // Null when the library offers no plug-in factory.
    return static_cast<const clap_plugin_factory *>(factory(CLAP_PLUGIN_FACTORY_ID));
}

} // namespace plenna::testhost
