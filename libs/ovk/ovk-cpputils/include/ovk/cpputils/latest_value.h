/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace ovk::cpputils
{
/**
 * The latest value one thread publishes, read whole by one other thread: three
 * copies, one being written, one being read and the latest finished one between
 * them, swapped by a single atomic exchange. Neither side waits, locks or
 * allocates, and neither ever reads a copy the other is writing.
 */
template <typename T> class LatestValue
{
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    /** Writer side only. */
    void publish(const T &value) noexcept
    {
        slots[back] = value;
        back = middle.exchange(static_cast<uint8_t>(back | fresh), std::memory_order_acq_rel) & index;
    }

    /** Reader side only: the value last published (T{} before the first). */
    const T &latest() noexcept
    {
        if (middle.load(std::memory_order_relaxed) & fresh)
            front = middle.exchange(front, std::memory_order_acq_rel) & index;
        return slots[front];
    }

  private:
    static constexpr uint8_t index{3}, fresh{4};
    std::array<T, 3> slots{};
    uint8_t back{0};
    std::atomic<uint8_t> middle{1};
    uint8_t front{2};
};
} // namespace ovk::cpputils
