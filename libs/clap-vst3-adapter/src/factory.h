/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <pluginterfaces/base/ipluginbase.h>

#include "class-id.h"
#include "clap-module.h"

namespace clapvst3
{
/** VST3 sub-categories ("Fx|Filter") for a null-terminated list of CLAP features. */
std::string subCategoriesForFeatures(const char *const *features);

/**
 * The VST3 plug-in factory: one audio effect class per CLAP plug-in of the
 * module. Vendor, url and e-mail come from the plug-in's VST3 factory
 * information; per-plug-in VST3 information, when given, overrides the
 * defaults (class id from the plug-in id, sub-categories from its features).
 * No exception leaves its entry points (see call-guard.h).
 */
class Factory final : public Steinberg::IPluginFactory3
{
  public:
    explicit Factory(const ClapModule &module);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void **obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo *info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo *info) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                 void **obj) override;
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index,
                                                Steinberg::PClassInfo2 *info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                      Steinberg::PClassInfoW *info) override;
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown *) override;

  private:
    struct ClassEntry
    {
        ClassId cid{};
        std::string pluginId, name, vendor, version, subCategories;
    };

    const ClassEntry *entry(Steinberg::int32 index) const;

    std::atomic<Steinberg::uint32> refCount{1};
    const clap_plugin_factory_t *clapFactory;
    std::string vendor, url, email;
    std::vector<ClassEntry> classes;
};
} // namespace clapvst3
