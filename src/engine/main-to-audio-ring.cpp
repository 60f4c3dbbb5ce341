/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "engine/main-to-audio-ring.h"

#include <algorithm>
#include <utility>

namespace quorvel::plenna
{
// Collects the id of every parameter in the patch and sorts them so `sentValue` can binary-search.
// `values` gets one entry per id, each starting at number 0, which means nothing has been sent
// yet.
MainToAudioRing::MainToAudioRing(const Patch &patch)
{
    for (const auto *p : patch.params)
        ids.push_back(p->meta.id);
    std::sort(ids.begin(), ids.end());
    values.resize(ids.size());
}

const MainToAudioRing::Sent<float> *MainToAudioRing::sentValue(uint32_t id) const noexcept
{
    // For sorted ids {2, 3, 5}, id 5 maps to index 2. Id 4 lands on 5 and is rejected, so a record
    // for an unknown id updates no note.
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    if (it == ids.end() || *it != id)
        return nullptr;
    return &values[static_cast<size_t>(it - ids.begin())];
}

MainToAudioRing::Sent<float> *MainToAudioRing::sentValue(uint32_t id) noexcept
{
    // Reuses the const lookup. The cast only restores the constness that `*this` already lacks
    // here.
    return const_cast<Sent<float> *>(std::as_const(*this).sentValue(id));
}

bool MainToAudioRing::push(const MainToAudioMsg &msg) noexcept
{
    // A dropped record touches no note, so no pending query reports something the engine will
    // never receive.
    if (!ring.push(msg))
        return false;
    // Only records that entered the ring are numbered. With one producer and FIFO order, the n-th
    // push is also the n-th pop, so its note stops being pending once `applied` reaches n.
    const auto number = ++pushed;
    using M = MainToAudioMsg;
    switch (msg.kind)
    {
    case M::EDIT_PARAM:
    case M::SET_PARAM_QUIET:
        // The engine marks its patch dirty for any value it takes, quiet or not.
        if (auto *v = sentValue(msg.id))
        {
            *v = {number, msg.value};
            dirty = {number, true};
        }
        break;
    case M::SET_FILTER_SETUP:
        // A model setting changes the sound as a value does, and marks the patch alike.
        if (msg.id < 2)
        {
            filterSetups[msg.id] = {number, {msg.filterModel, msg.filterConfig}};
            dirty = {number, true};
        }
        break;
    case M::SET_PATCH_NAME:
        // A null text is noted as an empty string, so a pending name is never null.
        name = {number, msg.text ? msg.text : ""};
        break;
    case M::MARK_CLEAN:
    case M::PREPARE_FOR_SAVE:
        // A later value or filter setting gets a higher number and overrides this clean mark.
        dirty = {number, false};
        break;
    default:
        break;
    }
    return true;
}

std::optional<float> MainToAudioRing::pendingValue(uint32_t id) const noexcept
{
    const auto *v = sentValue(id);
    return v ? ifPending(*v) : std::nullopt;
}

// Null means no name is pending, because a pending name is never null.
const char *MainToAudioRing::pendingName() const noexcept { return ifPending(name).value_or(nullptr); }

std::optional<MainToAudioRing::FilterSetup> MainToAudioRing::pendingFilterSetup(int n) const noexcept
{
    // Any index other than 0 or 1 reports nothing pending.
    if (n < 0 || n > 1)
        return std::nullopt;
    return ifPending(filterSetups[n]);
}

std::optional<bool> MainToAudioRing::pendingDirty() const noexcept { return ifPending(dirty); }
} // namespace quorvel::plenna
