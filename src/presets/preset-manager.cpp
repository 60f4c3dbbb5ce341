/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "presets/preset-manager.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "ovk/plugininfra/log.h"
#include "ovk/plugininfra/paths.h"
#include "ovk/plugininfra/replace_file.h"
#include "ovk/plugininfra/strnatcmp.h"
#include "presets/factory-patches.h"

namespace quorvel::plenna::presets
{
namespace fs = std::filesystem;

namespace
{
bool naturallyBefore(const std::string &a, const std::string &b)
{
    // Case-insensitive natural order: "pad 2" comes before "Pad 10".
    return ovk::plugininfra::strnatcasecmp(a.c_str(), b.c_str()) < 0;
}

/** Path order, element by element, bytes compared as signed chars. */
bool pathBefore(const fs::path &a, const fs::path &b)
{
    // The cast fixes the order of bytes 0x80 and above before ASCII, whether plain char is signed
    // or not.
    auto signedLess = [](char x, char y) { return (signed char)x < (signed char)y; };
    auto elementLess = [&](const fs::path &x, const fs::path &y) {
        const auto &sx = x.native(), &sy = y.native();
        return std::lexicographical_compare(sx.begin(), sx.end(), sy.begin(), sy.end(), signedLess);
    };
    // Elements are compared one by one, so "a/x" and "a-b/x" compare "a" with "a-b" rather than
    // '/' with '-'.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), elementLess);
}

/** Files directly in the patches folder come first, in natural order; then the sub-folders' files in path order. */
bool userPatchBefore(const fs::path &a, const fs::path &b)
{
    // The paths are relative to the patches folder, so no parent path means a top-level file.
    bool topA = !a.has_parent_path(), topB = !b.has_parent_path();
    if (topA && topB)
        return naturallyBefore(a.filename().string(), b.filename().string());
    if (topA != topB)
        return topA;
    return pathBefore(a, b);
}

/** Everything a patch reader sets, from a patch just read into the one a load fills. */
void takeReadPatch(const Patch &read, Patch &patch)
{
    // Values are matched by parameter id through paramMap, not by position in params.
    for (const auto *p : read.params)
        patch.paramMap.at(p->meta.id)->value = p->value;
    for (size_t i = 0; i < patch.filterNodes.size(); ++i)
    {
        patch.filterNodes[i].filterModel = read.filterNodes[i].filterModel;
        patch.filterNodes[i].filterConfig = read.filterNodes[i].filterConfig;
    }
    // The whole fixed-size buffer is copied, terminator and padding included.
    std::memcpy(patch.name, read.name, sizeof(patch.name));
    patch.dirty = read.dirty;
}
} // namespace

PresetManager::PresetManager(const clap_host_t *host) : host(host)
{
    // The order matters: rescanning needs userPatchesPath, which findUserFolder sets.
    findUserFolder();
    buildFactoryIndex();
    rescanUserPresets();
}

PresetManager::~PresetManager() = default;

void PresetManager::findUserFolder()
{
    try
    {
        userPath = ovk::plugininfra::paths::bestDocumentsVendorFolderPathFor("Quorvel", "Plenna");
        // A relative folder would land wherever the host was started from.
        if (!userPath.is_absolute())
        {
            PLENNA_LOG("Unable to create user dir: '{}' is not an absolute path", userPath.string());
            // Clearing userPath leaves userPatchesPath empty too, which rescanUserPresets takes as
            // having no user folder.
            userPath.clear();
            return;
        }
        // Without a host nothing is created, but the paths are still set.
        if (host)
            fs::create_directories(userPath);
        auto patches = userPath / "Patches";
        if (host)
            fs::create_directories(patches);
        // This is set only after both folders were made; a throw above leaves it empty.
        userPatchesPath = patches;
    }
    catch (const std::exception &e)
    {
        PLENNA_LOG("Unable to create user dir {}", e.what());
    }
}

void PresetManager::buildFactoryIndex()
{
    try
    {
        // The root's entries are the categories. A throw part way logs and leaves factoryPatchList
        // as it was before the call.
        for (const auto &category : factory::listFolder(factory::rootFolder))
        {
            auto folder = std::string(factory::rootFolder) + "/" + category;
            auto names = factory::listFolder(folder);
            // Natural order replaces the byte order listFolder gives; the stable sort keeps byte
            // order for names that compare equal.
            std::stable_sort(names.begin(), names.end(), naturallyBefore);
            factoryPatchNames[category] = std::move(names);
        }
        factoryPatchList.clear();
        // Categories come in the map's byte order, each with its naturally sorted names, giving
        // the flat menu order.
        for (const auto &[category, names] : factoryPatchNames)
            for (const auto &name : names)
                factoryPatchList.emplace_back(category, name);
    }
    catch (const std::exception &e)
    {
        PLENNA_LOG("{}", e.what());
    }
}

void PresetManager::rescanUserPresets()
{
    // Cleared first, so a missing or unreadable folder leaves an empty list.
    userPatches.clear();
    try
    {
        if (userPatchesPath.empty() || !fs::is_directory(userPatchesPath))
            return;

        // A folder reached again (through a link to itself or a parent, or twice
        // through different links) is not walked again, so link loops end.
        std::set<fs::path> walked{fs::canonical(userPatchesPath)};
        // Links to folders are followed; the walked set below keeps that from looping.
        for (auto it = fs::recursive_directory_iterator(
                 userPatchesPath, fs::directory_options::follow_directory_symlink);
             it != fs::recursive_directory_iterator(); ++it)
        {
            if (it->is_directory())
            {
                // canonical resolves links, so a folder reached a second time fails the insert and
                // is not entered again.
                if (!walked.insert(fs::canonical(it->path())).second)
                    it.disable_recursion_pending();
                continue;
            }
            // The extension must match exactly; "x.PLENX" or a link to a file that is not regular
            // is skipped.
            if (it->is_regular_file() && it->path().extension() == ".plenx")
                userPatches.push_back(it->path().lexically_relative(userPatchesPath));
        }
    }
    catch (const std::exception &)
    {
        // The scan simply ends here; what was found so far stays, unsorted.
        return;
    }
    // Sorting happens only after a full scan; the catch above returns before it.
    std::stable_sort(userPatches.begin(), userPatches.end(), userPatchBefore);
}

void PresetManager::loadInit(Patch &patch, Engine::MainToAudioRing &ring, NameStore &names)
{
    // The room check comes first, so a full queue leaves the patch untouched.
    if (!hasRoomForEntirePatch(patch, ring, names))
        return;
    patch.dirty = false;
    for (auto &[id, param] : patch.paramMap)
        param->value = param->meta.defaultVal;
    // Clearing the buffer first leaves no bytes of the old name after "Init".
    std::memset(patch.name, 0, sizeof(patch.name));
    std::strcpy(patch.name, "Init");
    // The hook runs after the defaults, so it can change them before they are sent.
    if (patch.resetHook)
        patch.resetHook(patch);
    handOver(patch, ring, names, "Init");
}

void PresetManager::loadUserPresetDirect(Patch &patch, Engine::MainToAudioRing &ring,
                                         NameStore &names, const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened returns silently, without a log or onPresetRefused.
    if (!in.is_open())
        return;
    std::stringstream text;
    text << in.rdbuf();
    // A file the reader refuses would load as the default patch under the file's
    // name in place of the user's sound: it is read aside and changes nothing.
    auto read = std::make_unique<Patch>();
    // Reading goes into a separate patch, so a refusal leaves the caller's patch as it was.
    const auto result = read->fromState(text.str());
    if (result != ovk::plugininfra::patch_support::StateReadResult::Accepted)
    {
        const std::string reason = ovk::plugininfra::patch_support::toString(result);
        PLENNA_LOG("Patch not loaded from '{}': {}", file.string(), reason);
        if (onPresetRefused)
            onPresetRefused(file, reason);
        return;
    }
    // Checked after reading but before copying, so a full queue also changes nothing.
    if (!hasRoomForEntirePatch(patch, ring, names))
        return;
    takeReadPatch(*read, patch);
    // The engine gets the file's stem: "Pads/Warm.plenx" is named "Warm".
    handOver(patch, ring, names, file.stem().string());
}

void PresetManager::loadFactoryPreset(Patch &patch, Engine::MainToAudioRing &ring,
                                      NameStore &names, const std::string &category,
                                      const std::string &fileName)
{
    try
    {
        // An unknown name throws here and is logged by the catch.
        auto text = factory::read(std::string(factory::rootFolder) + "/" + category + "/" + fileName);
        // Checked before fromState, so a full queue leaves the patch unchanged.
        if (!hasRoomForEntirePatch(patch, ring, names))
            return;
        // The result of fromState is not checked here.
        patch.fromState(std::string(text));

        auto listed = std::find(factoryPatchList.begin(), factoryPatchList.end(),
                                std::make_pair(category, fileName));
        // A pair that read found but that is missing from the list stops here, after the patch was
        // already filled.
        if (listed == factoryPatchList.end())
            return;
        // The name ends before the first ".plenx": "Warm.plenx" becomes "Warm".
        handOver(patch, ring, names, fileName.substr(0, fileName.find(".plenx")));
    }
    catch (const std::exception &e)
    {
        PLENNA_LOG("{}", e.what());
    }
}

bool PresetManager::saveUserPresetDirect(const Patch &patch, const fs::path &file,
                                         std::string *whyNot)
{
    // Never written in place: a write cut short (full disk, a killed host) would
    // leave the user's earlier patch empty or cut.
    ovk::plugininfra::ReplaceResult result;
    try
    {
        result = ovk::plugininfra::replaceFile(file, patch.toState());
    }
    catch (const fs::filesystem_error &e)
    {
        // The error code's message is used, not the exception's text.
        result.reason = "Cannot replace the file: " + e.code().message();
    }
    catch (const std::exception &e)
    {
        result.reason = e.what();
    }
    if (!result.replaced)
    {
        PLENNA_LOG("Unable to save patch to '{}': {}", file.string(), result.reason);
        if (whyNot)
            *whyNot = result.reason;
    }
    // The rescan runs even when the write failed, so the list follows the disk.
    rescanUserPresets();
    return result.replaced;
}

bool PresetManager::sendEntirePatchToAudio(const Patch &patch, Engine::MainToAudioRing &ring,
                                           NameStore &names, const char *name)
{
    if (!hasRoomForEntirePatch(patch, ring, names))
        return false;
    // The lookup is kept in the member, so later loads reuse it.
    if (!hostParams && host && host->get_extension)
        hostParams =
            static_cast<const clap_host_params_t *>(host->get_extension(host, CLAP_EXT_PARAMS));
    // Passing the kept pointer means the static overload skips its own lookup.
    return sendEntirePatchToAudio(patch, ring, names, name, host, hostParams);
}

bool PresetManager::hasRoomForEntirePatch(const Patch &patch,
                                          const Engine::MainToAudioRing &ring,
                                          const NameStore &names) const
{
    if (canTakeEntirePatch(patch, ring, names))
        return true;
    PLENNA_LOG("Patch not loaded: the engine's message queue is full");
    return false;
}

void PresetManager::handOver(Patch &patch, Engine::MainToAudioRing &ring, NameStore &names,
                             const std::string &name)
{
    // onPresetLoaded runs only when the whole burst was queued.
    if (!sendEntirePatchToAudio(patch, ring, names, name.c_str()))
        return;
    if (onPresetLoaded)
        onPresetLoaded(name);
}
} // namespace quorvel::plenna::presets
