/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <clap/ext/params.h>
#include <clap/host.h>

#include "engine/engine.h"
#include "patch/patch.h"

namespace quorvel::plenna::presets
{
/**
 * The factory and user patches and the operations that load them into the engine.
 *
 * The editor makes one when it opens and destroys it when it closes. Main thread
 * only. A load reads into the patch it is given (the editor's copy), hands the
 * whole patch to the engine and then runs `onPresetLoaded`. When the engine's
 * ring or name store has no room for the whole burst, a load logs and changes nothing.
 */
class PresetManager
{
  public:
    /**
     * Finds the user folder and, with a host, creates it and its "Patches"
     * folder; builds the factory lists and scans the user patches. Never throws:
     * without a usable home folder the manager works without a user folder
     * (`userPath` and `userPatchesPath` empty).
     */
    explicit PresetManager(const clap_host_t *host);
    ~PresetManager();
    PresetManager(const PresetManager &) = delete;
    PresetManager &operator=(const PresetManager &) = delete;

    /** Rebuilds `userPatches` from the ".plenx" files below `userPatchesPath`. */
    void rescanUserPresets();

    /** Loads the default patch, named "Init". */
    void loadInit(Patch &patch, Engine::MainToAudioRing &ring, NameStore &names);
    /**
     * Loads a patch file. A file that cannot be opened changes nothing; one the patch
     * reader refuses (not a patch, nested too deeply, too large) changes nothing
     * either, neither `patch` nor the engine, is logged and goes to `onPresetRefused`.
     */
    void loadUserPresetDirect(Patch &patch, Engine::MainToAudioRing &ring, NameStore &names,
                              const std::filesystem::path &file);
    /** Loads a built-in patch by category and file name (with its ".plenx"). */
    void loadFactoryPreset(Patch &patch, Engine::MainToAudioRing &ring, NameStore &names,
                           const std::string &category, const std::string &fileName);
    /**
     * Writes the patch text to `file` (folders are not created) and rescans the
     * user patches. The patch itself is not changed. The text replaces an existing
     * file whole or not at all (a temporary file renamed over it); a link keeps
     * linking, and a read-only file is refused. Answers false, logs, and puts the
     * reason into `whyNot` (when given) when the file could not be written; an
     * existing file is then as it was.
     */
    bool saveUserPresetDirect(const Patch &patch, const std::filesystem::path &file,
                              std::string *whyNot = nullptr);

    /**
     * The whole-patch transfer with this manager's host and its kept params
     * extension (looked up on first use). Queues nothing, logs and answers false
     * when the ring or the name store has no room for the whole burst, so the engine
     * is never left paused by half a load.
     */
    bool sendEntirePatchToAudio(const Patch &patch, Engine::MainToAudioRing &ring,
                                NameStore &names, const char *name);

    /**
     * Sends a whole patch to the engine as one burst on the main-to-audio ring:
     * name, pause, one quiet value per parameter in host order, both filter setups,
     * resume, mark clean, patch loaded, rescan; then asks the host for a parameter
     * flush so that an inactive plug-in applies it too. The engine marks its patch
     * modified for each value and setup it takes, so the clean mark follows them all.
     *
     * The name is kept (at most 255 bytes) in `names`, the engine's store, where it
     * stays unchanged until the engine is done with it. Answers false, and sends
     * nothing, without a host or when the ring or the store has no room for the whole
     * burst (a burst cut short would leave the engine paused); without `hostParams`
     * the host is asked for "clap.params" (it may have none, then only the flush
     * request is skipped).
     *
     * Main thread only: it is the producer side of `ring` and `names`.
     */
    static bool sendEntirePatchToAudio(const Patch &patch, Engine::MainToAudioRing &ring,
                                       NameStore &names, const char *name,
                                       const clap_host_t *host,
                                       const clap_host_params_t *hostParams);

    /** Ring records the transfer of `patch` takes. */
    static size_t entirePatchBurstSize(const Patch &patch);
    /** Whether the ring and the name store have room for the whole transfer of `patch` now. */
    static bool canTakeEntirePatch(const Patch &patch, const Engine::MainToAudioRing &ring,
                                   const NameStore &names);

    /** The user folder ("Plenna" in the documents folder or the home folder); empty when there is none. */
    std::filesystem::path userPath;
    /** `userPath`/Patches; empty when the user folder could not be made. */
    std::filesystem::path userPatchesPath;
    /** Not owned; may be null. */
    const clap_host_t *host{nullptr};
    /** Run after every load with the name the patch was given. */
    std::function<void(const std::string &)> onPresetLoaded;
    /** Run when a user patch file is refused, with the file and the reader's reason. */
    std::function<void(const std::filesystem::path &, const std::string &)> onPresetRefused;
    /** Category to file names (with ".plenx"), names in natural order. */
    std::map<std::string, std::vector<std::string>> factoryPatchNames;
    /** (category, file name) in menu order; entry k is the preset selector's position k + 1. */
    std::vector<std::pair<std::string, std::string>> factoryPatchList;
    /** User patch files relative to `userPatchesPath`: top level naturally sorted, then sub-folders. */
    std::vector<std::filesystem::path> userPatches;
    /** The host's "clap.params", looked up at the first load; null until then or when the host has none. */
    const clap_host_params_t *hostParams{nullptr};

  private:
    void findUserFolder();
    void buildFactoryIndex();
    bool hasRoomForEntirePatch(const Patch &patch, const Engine::MainToAudioRing &ring,
                               const NameStore &names) const;
    void handOver(Patch &patch, Engine::MainToAudioRing &ring, NameStore &names,
                  const std::string &name);
};
} // namespace quorvel::plenna::presets
