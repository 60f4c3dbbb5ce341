/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "factory.h"

#include <cstring>
#include <string_view>
#include <utility>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/vsttypes.h>

#include "call-guard.h"
#include "plugin-instance.h"
#include "utf16.h"

namespace clapvst3
{
using namespace Steinberg;

namespace
{
// CLAP feature -> VST3 sub-category. Features without a VST3 counterpart are left out.
constexpr std::pair<std::string_view, std::string_view> featureCategories[] = {
    {"audio-effect", "Fx"},
    {"instrument", "Instrument"},
    {"analyzer", "Analyzer"},
    {"filter", "Filter"},
    {"delay", "Delay"},
    {"reverb", "Reverb"},
    {"distortion", "Distortion"},
    {"equalizer", "EQ"},
    {"compressor", "Dynamics"},
    {"limiter", "Dynamics"},
    {"expander", "Dynamics"},
    {"gate", "Dynamics"},
    {"transient-shaper", "Dynamics"},
    {"pitch-shifter", "Pitch Shift"},
    {"chorus", "Modulation"},
    {"flanger", "Modulation"},
    {"phaser", "Modulation"},
    {"tremolo", "Modulation"},
    {"synthesizer", "Synth"},
    {"sampler", "Sampler"},
    {"drum", "Drum"},
    {"mastering", "Mastering"},
    {"restoration", "Restoration"},
    {"mono", "Mono"},
    {"stereo", "Stereo"},
    {"surround", "Surround"},
    {"ambisonic", "Ambisonics"},
};

// Copies at most N - 1 bytes. The explicit zero at the end is needed because strncpy writes no
// terminator when the text fills those bytes, so longer text is cut to fit the field.
template <size_t N> void copyText(char (&out)[N], const std::string &text)
{
    std::strncpy(out, text.c_str(), N - 1);
    out[N - 1] = 0;
}
} // namespace

// Walks the features in order and appends each matching table category once, joined by "|". For
// example {"audio-effect", "filter", "compressor", "limiter"} gives "Fx|Filter|Dynamics": the
// limiter's "Dynamics" is already found in the result. A null list, an empty one, or one with no
// known feature answers "Fx".
std::string subCategoriesForFeatures(const char *const *features)
{
    std::string result;
    for (auto f = features; f && *f; ++f)
        for (const auto &[feature, category] : featureCategories)
            if (feature == *f && result.find(category) == std::string::npos)
                result += (result.empty() ? "" : "|") + std::string(category);
    return result.empty() ? "Fx" : result;
}

// Descriptors that are null or have no id get no class, so class indices count only the kept
// descriptors. The factory-level vendor outranks each descriptor's vendor. When it is empty, the
// first kept class's vendor becomes the factory vendor, and every later class then takes that one.
Factory::Factory(const ClapModule &module) : clapFactory(module.pluginFactory())
{
    const auto *info = module.vst3Info();
    auto text = [](const char *t) { return std::string(t ? t : ""); };
    if (info)
    {
        vendor = text(info->vendor);
        url = text(info->vendor_url);
        email = text(info->email_contact);
    }
    const uint32_t count = clapFactory->get_plugin_count(clapFactory);
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto *desc = clapFactory->get_plugin_descriptor(clapFactory, i);
        if (!desc || !desc->id)
            continue;
        ClassEntry e;
        e.pluginId = desc->id;
        e.name = text(desc->name);
        e.vendor = vendor.empty() ? text(desc->vendor) : vendor;
        e.version = text(desc->version);
        e.cid = classIdForPluginId(e.pluginId);
        e.subCategories = subCategoriesForFeatures(desc->features);
        // Per-plug-in VST3 information is asked for by descriptor index i. Each field it gives
        // replaces the derived default: the component id is copied as raw bytes over the id
        // derived from the plug-in id.
        if (const auto *v3 = info && info->get_vst3_info ? info->get_vst3_info(info, i) : nullptr)
        {
            if (v3->vendor)
                e.vendor = v3->vendor;
            if (v3->componentId)
                std::memcpy(e.cid.data(), *v3->componentId, e.cid.size());
            if (v3->features)
                e.subCategories = v3->features;
        }
        if (vendor.empty())
            vendor = e.vendor;
        classes.push_back(std::move(e));
    }
}

// IPluginFactory3 derives from IPluginFactory2, which derives from IPluginFactory, so all four ids
// answer with the same pointer. A successful answer adds a reference that the caller must release.
tresult PLUGIN_API Factory::queryInterface(const TUID iid, void **obj)
{
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid))
    {
        addRef();
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// The count starts at 1 for the creator. The object deletes itself when the last reference goes,
// and the remaining count is returned.
uint32 PLUGIN_API Factory::release()
{
    const uint32 left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

int32 PLUGIN_API Factory::countClasses()
{
    return guarded(int32{0}, [this] { return int32(classes.size()); });
}

tresult PLUGIN_API Factory::setHostContext(FUnknown *)
{
    return guardedResult([] { return kResultOk; });
}

// A negative or past-the-end index gives null, which the class-info calls report as
// kInvalidArgument.
const Factory::ClassEntry *Factory::entry(int32 index) const
{
    return index >= 0 && index < int32(classes.size()) ? &classes[size_t(index)] : nullptr;
}

tresult PLUGIN_API Factory::getFactoryInfo(PFactoryInfo *info)
{
    return guardedResult(
        [&]
        {
            if (!info)
                return kInvalidArgument;
            *info = {};
            copyText(info->vendor, vendor);
            copyText(info->url, url);
            copyText(info->email, email);
            // kUnicode tells the host to read names through getClassInfoUnicode.
            info->flags = PFactoryInfo::kUnicode;
            return kResultOk;
        });
}

namespace
{
/** The fields the three class-info records share, in the same names. */
template <typename Info> void fillClassIdentity(Info *info, const ClassId &cid)
{
    *info = {};
    // Every class is advertised as an audio module class that allows many instances.
    std::memcpy(info->cid, cid.data(), sizeof(TUID));
    info->cardinality = PClassInfo::kManyInstances;
    copyText(info->category, kVstAudioEffectClass);
}
} // namespace

tresult PLUGIN_API Factory::getClassInfo(int32 index, PClassInfo *info)
{
    return guardedResult(
        [&]
        {
            const auto *e = entry(index);
            if (!e || !info)
                return kInvalidArgument;
            fillClassIdentity(info, e->cid);
            copyText(info->name, e->name);
            return kResultOk;
        });
}

tresult PLUGIN_API Factory::getClassInfo2(int32 index, PClassInfo2 *info)
{
    return guardedResult(
        [&]
        {
            const auto *e = entry(index);
            if (!e || !info)
                return kInvalidArgument;
            fillClassIdentity(info, e->cid);
            copyText(info->name, e->name);
            copyText(info->subCategories, e->subCategories);
            copyText(info->vendor, e->vendor);
            copyText(info->version, e->version);
            copyText(info->sdkVersion, kVstVersionString);
            return kResultOk;
        });
}

tresult PLUGIN_API Factory::getClassInfoUnicode(int32 index, PClassInfoW *info)
{
    return guardedResult(
        [&]
        {
            const auto *e = entry(index);
            if (!e || !info)
                return kInvalidArgument;
            fillClassIdentity(info, e->cid);
            // Sub-categories stay 8-bit in the wide record. The remaining strings are converted
            // from UTF-8 into char16 fields, bounded by each field's element count.
            copyText(info->subCategories, e->subCategories);
            auto wide = [](auto &out, const std::string &text)
            { utf8ToUtf16(text.c_str(), reinterpret_cast<char16_t *>(out), std::size(out)); };
            wide(info->name, e->name);
            wide(info->vendor, e->vendor);
            wide(info->version, e->version);
            wide(info->sdkVersion, kVstVersionString);
            return kResultOk;
        });
}

tresult PLUGIN_API Factory::createInstance(FIDString cid, FIDString iid, void **obj)
{
    return guardedResult(
        [&]() -> tresult
        {
            // The output is cleared first, so any failure leaves the host with null.
            if (!obj)
                return kInvalidArgument;
            *obj = nullptr;
            for (const auto &e : classes)
            {
                // Class ids are compared as raw bytes against each class. A null id matches no
                // class and ends in kNoInterface.
                if (!cid || std::memcmp(cid, e.cid.data(), e.cid.size()) != 0)
                    continue;
                auto *instance = new PluginInstance(clapFactory, e.pluginId);
                // The reference held here is dropped after queryInterface. On success the caller's
                // reference keeps the instance.
                const tresult result = instance->queryInterface(iid, obj);
                instance->release();
                return result;
            }
            return kNoInterface;
        });
}
} // namespace clapvst3
