/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "presets/preset-manager.h"

#include <cstdint>
#include <string_view>

namespace quorvel::plenna::presets
{
size_t PresetManager::entirePatchBurstSize(const Patch &patch)
{
    // Name, pause, the values, two filter set-ups, resume, mark clean, loaded, rescan.
    return patch.params.size() + 8;
}

bool PresetManager::canTakeEntirePatch(const Patch &patch, const Engine::MainToAudioRing &ring,
                                       const NameStore &names)
{
    return ring.freeSpace() >= entirePatchBurstSize(patch) && names.hasRoom();
}

bool PresetManager::sendEntirePatchToAudio(const Patch &patch, Engine::MainToAudioRing &ring,
                                           NameStore &names, const char *name,
                                           const clap_host_t *host,
                                           const clap_host_params_t *hostParams)
{
    if (!host || !canTakeEntirePatch(patch, ring, names))
        return false;
    if (!hostParams && host->get_extension)
        hostParams =
            static_cast<const clap_host_params_t *>(host->get_extension(host, CLAP_EXT_PARAMS));

    // The engine takes the name when it drains the ring, perhaps much later, and
    // echoes it to the editor: the text lives in the store until the engine hands it back.
    const char *kept = names.keep(name ? std::string_view(name) : std::string_view());

    using Msg = Engine::MainToAudioMsg;
    auto send = [&ring](Msg::Kind kind, uint32_t id = 0) {
        Msg m{};
        m.kind = kind;
        m.id = id;
        ring.push(m);
    };

    Msg nameMsg{};
    nameMsg.kind = Msg::SET_PATCH_NAME;
    nameMsg.text = kept;
    ring.push(nameMsg);

    send(Msg::PAUSE_AUDIO);
    for (const auto *p : patch.params)
    {
        Msg m{};
        m.kind = Msg::SET_PARAM_QUIET;
        m.id = p->meta.id;
        m.value = p->value;
        ring.push(m);
    }
    for (uint32_t i = 0; i < 2; ++i)
    {
        Msg m{};
        m.kind = Msg::SET_FILTER_SETUP;
        m.id = i;
        m.filterModel = patch.filterNodes[i].filterModel;
        m.filterConfig = patch.filterNodes[i].filterConfig;
        ring.push(m);
    }
    // Every value and model setting marks the engine's patch modified, as an edit
    // does: the clean mark comes after all of them.
    send(Msg::RESUME_AUDIO);
    send(Msg::MARK_CLEAN, 1);
    send(Msg::PATCH_LOADED, 1);
    send(Msg::RESCAN_PARAMS, 1);

    if (hostParams && hostParams->request_flush)
        hostParams->request_flush(host);
    return true;
}
} // namespace quorvel::plenna::presets
