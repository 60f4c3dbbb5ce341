/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <cstring>

#include <clap/entry.h>
#include <clap/factory/plugin-factory-as-auv2.h>
#include <clap/factory/plugin-factory-as-vst3.h>
#include <clap/factory/plugin-factory.h>

#include "plugin-clap.h"
#include "ovk/plugininfra/log.h"
#include "ovk/plugininfra/version_information.h"

// The entry knows nothing of the deliverable that carries it: the VST3 adapter
// reaches the plug-in through these same factories.
namespace quorvel::plenna
{
namespace
{
// The only plug-in id; clap_create_plugin compares requested ids against it through the
// descriptor.
constexpr const char *pluginId{"org.quorvel.plenna"};
constexpr const char *vendorName{"Quorvel"};
constexpr const char *vendorUrl{"https://www.quorvel.org/"};
// The trailing nullptr ends the list, since the descriptor's features field is read up to a null
// entry.
constexpr const char *features[]{"audio-effect", "filter", "Free and Open Source", nullptr};
} // namespace

/** Any thread; the version is filled once, on first use, also when calls race. */
const clap_plugin_descriptor_t *getDescriptor()
{
    // A function-local static is initialised once even when first calls race, so every caller gets
    // the same descriptor; the two empty strings fill the manual and support URL fields.
    static const clap_plugin_descriptor_t desc{
        CLAP_VERSION_INIT,
        pluginId,
        "Plenna",
        vendorName,
        vendorUrl,
        "",
        "",
        ovk::plugininfra::VersionInformation::project_version_and_hash,
        "Plenna. Fun!",
        features,
    };
    return &desc;
}

// The path argument is ignored; initialisation only logs the version and always succeeds.
static bool clap_init(const char *)
{
    PLENNA_LOG("Initializing Plenna {} / {}",
               ovk::plugininfra::VersionInformation::project_version_and_hash,
               ovk::plugininfra::VersionInformation::project_version_display);
    return true;
}

static void clap_deinit() {}

// The factory offers exactly one plug-in, so only index 0 has a descriptor.
static uint32_t clap_get_plugin_count(const clap_plugin_factory_t *) { return 1; }

static const clap_plugin_descriptor_t *clap_get_plugin_descriptor(const clap_plugin_factory_t *,
                                                                  uint32_t index)
{
    // Any index other than 0 answers nullptr.
    return index == 0 ? getDescriptor() : nullptr;
}

static const clap_plugin_t *clap_create_plugin(const clap_plugin_factory_t *,
                                               const clap_host_t *host, const char *id)
{
    // A null id or any id but the descriptor's gets no plug-in.
    if (!id || std::strcmp(id, getDescriptor()->id) != 0)
        return nullptr;
    // No exception may cross into the host's C calling code, so any throw from makePlugin becomes
    // a null answer.
    try
    {
        return clapimpl::makePlugin(host);
    }
    catch (...)
    {
        return nullptr;
    }
}

static const clap_plugin_info_as_vst3_t *clap_get_vst3_info(const clap_plugin_factory_as_vst3_t *,
                                                            uint32_t)
{
    // Answers no VST3-specific information for any index.
    return nullptr;
}

static bool clap_get_auv2_info(const clap_plugin_factory_as_auv2_t *, uint32_t index,
                               clap_plugin_info_as_auv2_t *info)
{
    // Only plug-in 0 exists, and a null info is refused rather than written through.
    if (index != 0 || !info)
        return false;
    // Five bytes: the four characters plus the literal's terminating NUL, written into the fixed
    // field.
    std::memcpy(info->au_type, "aufx", 5);
    std::memcpy(info->au_subt, "plNa", 5);
    return true;
}

static const void *get_factory(const char *factoryId)
{
    // The tables are static so the pointers handed back stay valid for as long as the library is
    // loaded.
    static const clap_plugin_factory_t plenna_clap_factory{
        clap_get_plugin_count, clap_get_plugin_descriptor, clap_create_plugin};
    static const clap_plugin_factory_as_vst3_t plenna_vst3_factory{vendorName, vendorUrl, "",
                                                                   clap_get_vst3_info};
    static const clap_plugin_factory_as_auv2_t plenna_auv2_factory{"QvRl", vendorName,
                                                                   clap_get_auv2_info};
    // A null id matches no factory rather than reaching strcmp.
    if (!factoryId)
        return nullptr;
    if (std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &plenna_clap_factory;
    if (std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_INFO_AUV2) == 0)
        return &plenna_auv2_factory;
    if (std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_INFO_VST3) == 0)
        return &plenna_vst3_factory;
    return nullptr;
}
} // namespace quorvel::plenna

// Exported by its declaration in clap/entry.h.
extern "C"
{
    // The table the host reads after loading the library: version, then init, deinit and
    // get_factory.
    const clap_plugin_entry_t clap_entry{
        CLAP_VERSION_INIT,
        quorvel::plenna::clap_init,
        quorvel::plenna::clap_deinit,
        quorvel::plenna::get_factory,
    };
}
