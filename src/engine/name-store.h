/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quorvel::plenna
{
/**
 * Patch names on their way from the main thread to the engine, by pointer inside
 * SET_PATCH_NAME records.
 *
 * The main thread keeps each name it sends in a slot of its own; the engine holds
 * the slot of the name it has taken (its PATCH_NAME echoes point there) and hands
 * it back when it takes the next one. A slot is written again only after it has
 * been handed back, so no reader, the engine or an editor reading an echo, ever
 * sees a name change under it. Names reach the engine in the order they were kept,
 * so handing back counts slots off in that order.
 *
 * Every name kept must be sent: one that is not stays counted as held. Holding
 * 1023 names, the store has room for more than the 682 whole-patch transfers the
 * main-to-audio ring can hold.
 */
class NameStore
{
  public:
    static constexpr size_t slotCount{1024};
    /** Bytes per slot: at most 255 bytes of name and the terminating zero. */
    static constexpr size_t slotSize{256};

    /** Main thread: whether `keep` would find a free slot now. */
    bool hasRoom() const noexcept
    {
        return kept.load(std::memory_order_relaxed) - returned.load(std::memory_order_acquire) <
               slotCount;
    }

    /**
     * Main thread: copies `name`, cut to 255 bytes, into a free slot and answers its
     * text, which stays unchanged until the engine has handed it back; null when every
     * slot is still held.
     */
    const char *keep(std::string_view name) noexcept
    {
        if (!hasRoom())
            return nullptr;
        const auto n = kept.load(std::memory_order_relaxed);
        auto &slot = slots[n % slotCount];
        slot.fill(0);
        std::memcpy(slot.data(), name.data(), std::min(name.size(), slotSize - 1));
        kept.store(n + 1, std::memory_order_relaxed);
        return slot.data();
    }

    /** Whether `text` is a slot of this store (a name it kept). Any thread. */
    bool holds(const char *text) const noexcept
    {
        const auto *first = slots.front().data();
        return text >= first && text < first + slotCount * slotSize;
    }

    /**
     * The engine's side (whichever thread drives it): it is done with the oldest
     * name it still holds.
     */
    void handBack() noexcept { returned.fetch_add(1, std::memory_order_release); }

  private:
    std::atomic<uint64_t> kept{0};
    std::atomic<uint64_t> returned{0};
    std::array<std::array<char, slotSize>, slotCount> slots{};
};
} // namespace quorvel::plenna
