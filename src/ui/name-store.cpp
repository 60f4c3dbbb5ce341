/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/name-store.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "engine/engine.h"

namespace quorvel::plenna::ui
{
const char *keepNameForEngine(std::string_view name)
{
    using Slot = std::array<char, 256>;
    static std::vector<std::unique_ptr<Slot>> slots;
    static size_t next{0};

    // A new slot is made on each call until there are capacity slots; after that next cycles
    // through them, so call capacity+1 reuses slot 0.
    if (slots.size() < Engine::MainToAudioRing::capacity && next == slots.size())
        slots.push_back(std::make_unique<Slot>());
    auto &slot = *slots[next];
    next = (next + 1) % Engine::MainToAudioRing::capacity;

    // Zeroing first keeps the copy NUL-terminated, and a name longer than 255 bytes is cut.
    slot.fill(0);
    std::copy_n(name.data(), std::min(name.size(), slot.size() - 1), slot.data());
    return slot.data();
}
} // namespace quorvel::plenna::ui
