/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace ovk::cpputils
{
/**
 * Single-producer single-consumer ring of N fixed-size records (N a power of two).
 *
 * The producer fills a slot and then publishes it by storing the advanced write
 * index with `publishOrder`; the consumer loads the write index with acquire order
 * before it reads the slot, and hands the slot back the same way. Neither side
 * ever waits, locks or allocates, so both may run on an audio thread.
 *
 * A ring holds at most N - 1 records. A push onto a full ring drops the new record
 * (the slot the consumer may be reading is never touched) and answers false.
 */
template <typename T, std::size_t N, std::memory_order publishOrder = std::memory_order_release>
class SimpleRingBuffer
{
    static_assert(N >= 2 && (N & (N - 1)) == 0, "the capacity must be a power of two");
    static_assert(std::is_trivially_copyable_v<T>, "records are copied whole into a slot");

  public:
    static constexpr std::size_t capacity = N;

    /** Producer side only. Answers false when the ring was full and the record was dropped. */
    bool push(const T &record) noexcept
    {
        auto w = writePosition.load(std::memory_order_relaxed);
        auto next = (w + 1) & (N - 1);
        if (next == readPosition.load(std::memory_order_acquire))
            return false;
        slots[w] = record;
        writePosition.store(next, publishOrder);
        return true;
    }

    /** Consumer side only: the next record, or nothing when the ring is empty. */
    std::optional<T> pop() noexcept
    {
        auto r = readPosition.load(std::memory_order_relaxed);
        if (r == writePosition.load(std::memory_order_acquire))
            return std::nullopt;
        T record = slots[r];
        readPosition.store((r + 1) & (N - 1), publishOrder);
        return record;
    }

    /**
     * Producer side only: how many records can be pushed now without one being
     * dropped. The consumer can only free more meanwhile, so a burst of at most
     * this many pushes lands whole.
     */
    std::size_t freeSpace() const noexcept
    {
        auto w = writePosition.load(std::memory_order_relaxed);
        auto r = readPosition.load(std::memory_order_acquire);
        return (N - 1) - (std::size_t)((w - r) & (N - 1));
    }

    /** Either side; exact only when the other side is idle. */
    bool empty() const noexcept
    {
        return readPosition.load(std::memory_order_acquire) ==
               writePosition.load(std::memory_order_acquire);
    }

  private:
    std::atomic<uint64_t> writePosition{0};
    std::atomic<uint64_t> readPosition{0};
    std::array<T, N> slots{};
};
} // namespace ovk::cpputils
