/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "presets/preset-manager.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace quorvel::plenna::presets
{
size_t PresetManager::entirePatchBurstSize(const Patch &patch)
{
    // Name, pause, the values, resume, mark clean, loaded, rescan, two filter set-ups.
    return patch.params.size() + 8;
}

void PresetManager::sendEntirePatchToAudio(const Patch &patch, Engine::MainToAudioRing &ring,
                                           const char *name, const clap_host_t *host,
                                           const clap_host_params_t *hostParams)
{
    if (!host)
        return;
    if (!hostParams && host->get_extension)
        hostParams =
            static_cast<const clap_host_params_t *>(host->get_extension(host, CLAP_EXT_PARAMS));

    // The engine copies the name only when it drains the ring, perhaps much later,
    // so the text lives in a rotating store that is never freed.
    static constexpr size_t slotCount{128}, slotSize{256};
    static std::array<std::array<char, slotSize>, slotCount> stringBuffer{};
    static uint32_t currentString{0};

    auto &slot = stringBuffer[currentString];
    currentString = (currentString + 1) % slotCount;
    slot.fill(0);
    if (name)
        std::strncpy(slot.data(), name, slotSize - 1);

    using Msg = Engine::MainToAudioMsg;
    auto send = [&ring](Msg::Kind kind, uint32_t id = 0) {
        Msg m{};
        m.kind = kind;
        m.id = id;
        ring.push(m);
    };

    Msg nameMsg{};
    nameMsg.kind = Msg::SET_PATCH_NAME;
    nameMsg.text = slot.data();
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
    send(Msg::RESUME_AUDIO);
    send(Msg::MARK_CLEAN, 1);
    send(Msg::PATCH_LOADED, 1);
    send(Msg::RESCAN_PARAMS, 1);
    for (uint32_t i = 0; i < 2; ++i)
    {
        Msg m{};
        m.kind = Msg::SET_FILTER_SETUP;
        m.id = i;
        m.filterModel = patch.filterNodes[i].filterModel;
        m.filterConfig = patch.filterNodes[i].filterConfig;
        ring.push(m);
    }

    if (hostParams && hostParams->request_flush)
        hostParams->request_flush(host);
}
} // namespace quorvel::plenna::presets
