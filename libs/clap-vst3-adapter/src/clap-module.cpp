/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "clap-module.h"

#include <dlfcn.h>

#include <memory>

#include "ovk/plugininfra/log.h"

namespace clapvst3
{
namespace
{
// State shared by instance and shutdown. openFailed makes a failed open stick, so instance does
// not retry dlopen on every call until shutdown clears it.
std::unique_ptr<ClapModule> theModule;
bool openFailed{false};
} // namespace

ClapModule *ClapModule::instance()
{
    if (theModule || openFailed)
        return theModule.get();
    // The module is built apart from theModule and published only once open succeeds, so theModule
    // never holds a half-opened module.
    auto module = std::make_unique<ClapModule>();
    if (!module->open())
    {
        openFailed = true;
        return nullptr;
    }
    theModule = std::move(module);
    return theModule.get();
}

void ClapModule::shutdown()
{
    if (theModule)
        theModule->close();
    theModule.reset();
    // Cleared so that an instance call after shutdown tries to open the module again.
    openFailed = false;
}

bool ClapModule::open()
{
    Dl_info info{};
    // dladdr on a function defined in this file gives the path of the shared object that contains
    // the adapter.
    if (!dladdr(reinterpret_cast<const void *>(&ClapModule::instance), &info) || !info.dli_fname)
    {
        OVK_LOG("Cannot find the file of the VST3 adapter");
        return false;
    }
    filePath = info.dli_fname;
    handle = dlopen(filePath.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
    {
        OVK_LOG("Cannot open {}: {}", filePath, dlerror());
        return false;
    }
    clapEntry = static_cast<const clap_plugin_entry_t *>(dlsym(handle, "clap_entry"));
    // Here the entry was never initialised, so only the handle is closed. After a later failure,
    // close also calls deinit.
    if (!clapEntry || !clapEntry->init || !clapEntry->init(filePath.c_str()))
    {
        OVK_LOG("No usable clap_entry in {}", filePath);
        dlclose(handle);
        handle = nullptr;
        clapEntry = nullptr;
        return false;
    }
    factory = static_cast<const clap_plugin_factory_t *>(clapEntry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    // Optional; it stays null when the plug-in offers no VST3 factory.
    vst3Factory = static_cast<const clap_plugin_factory_as_vst3_t *>(
        clapEntry->get_factory(CLAP_PLUGIN_FACTORY_INFO_VST3));
    if (!factory)
    {
        OVK_LOG("{} offers no CLAP plug-in factory", filePath);
        close();
        return false;
    }
    return true;
}

void ClapModule::close()
{
    if (clapEntry)
        clapEntry->deinit();
    clapEntry = nullptr;
    factory = nullptr;
    vst3Factory = nullptr;
    if (handle)
        dlclose(handle);
    handle = nullptr;
}
} // namespace clapvst3
