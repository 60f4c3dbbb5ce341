/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// The VST3 module entry points of a file that also carries a CLAP plug-in.

#include <pluginterfaces/base/ipluginbase.h>

#include "call-guard.h"
#include "clap-module.h"
#include "factory.h"

namespace
{
// One factory is shared by every GetPluginFactory call. It is built on the first call and keeps
// its initial reference until ModuleExit.
clapvst3::Factory *factory{nullptr};
}

extern "C"
{
    SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory *PLUGIN_API GetPluginFactory()
    {
        return clapvst3::guarded(static_cast<Steinberg::IPluginFactory *>(nullptr),
                                 []() -> Steinberg::IPluginFactory *
                                 {
                                     // If the CLAP module cannot be had, null is returned and
                                     // nothing is cached, so a later call tries again.
                                     if (!factory)
                                     {
                                         auto *module = clapvst3::ClapModule::instance();
                                         if (!module)
                                             return nullptr;
                                         factory = new clapvst3::Factory(*module);
                                     }
                                     // Each call hands the host its own reference. The initial
                                     // reference stays with the module.
                                     factory->addRef();
                                     return factory;
                                 });
    }

    SMTG_EXPORT_SYMBOL bool ModuleEntry(void *) { return true; }

    // Gives up the module's reference; the factory lives on while the host still holds references.
    // Clearing the pointer lets a later GetPluginFactory build a fresh one.
    SMTG_EXPORT_SYMBOL bool ModuleExit()
    {
        return clapvst3::guarded(false,
                                 []
                                 {
                                     if (factory)
                                         factory->release();
                                     factory = nullptr;
                                     clapvst3::ClapModule::shutdown();
                                     return true;
                                 });
    }
}
