/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include <clap/id.h>

namespace clapvst3
{
/** One edit the plug-in reports to the host: a gesture boundary or a new plain value. */
struct Edit
{
    enum class Kind : uint8_t
    {
        Begin,
        Value,
        End
    };
    Kind kind{Kind::Value};
    clap_id id{0};
    double value{0};
};

/**
 * Single-producer single-consumer ring carrying the plug-in's edits from the
 * thread that runs process or flush to the UI thread, where VST3 wants
 * beginEdit, performEdit and endEdit. Never waits; a push onto a full ring
 * drops the new edit.
 */
class EditRing
{
  public:
    static constexpr uint32_t capacity = 4096;

    bool push(const Edit &edit)
    {
        const uint32_t w = writeIndex.load(std::memory_order_relaxed);
        if (w - readIndex.load(std::memory_order_acquire) >= capacity)
            return false;
        slots[w & (capacity - 1)] = edit;
        writeIndex.store(w + 1, std::memory_order_release);
        return true;
    }

    bool pop(Edit &edit)
    {
        const uint32_t r = readIndex.load(std::memory_order_relaxed);
        if (r == writeIndex.load(std::memory_order_acquire))
            return false;
        edit = slots[r & (capacity - 1)];
        readIndex.store(r + 1, std::memory_order_release);
        return true;
    }

  private:
    std::array<Edit, capacity> slots{};
    std::atomic<uint32_t> writeIndex{0}, readIndex{0};
};
} // namespace clapvst3
