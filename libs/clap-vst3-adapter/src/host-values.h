/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace clapvst3
{
/**
 * The values a host sets through the controller (setParamNormalized), on their way
 * into the plug-in, which takes them only in a flush or a process call.
 *
 * Per parameter the queue keeps the latest value set; a parameter set again before
 * the plug-in took it is queued once, so the queue never overflows. Until the
 * plug-in has taken a value, `pending` answers it: what the host set is what it reads.
 *
 * Threads: `set`, `pending` and `supersede` on the UI thread, the one producer; `take`
 * and `markTaken` on the one thread that calls the plug-in's flush or process at that
 * moment (the one holding the plug-in's gate); `waiting` on any thread. Neither side
 * waits; nothing allocates after `resize`.
 */
class HostValues
{
  public:
    /** UI thread, with nothing queued (the plug-in inactive): one slot per parameter index. */
    void resize(uint32_t parameters)
    {
        count = parameters;
        slots = std::make_unique<Slot[]>(parameters);
        ring = std::make_unique<std::atomic<uint32_t>[]>(parameters + 1);
        taken.assign(parameters, 0);
        takenNow.clear();
        takenNow.reserve(parameters);
        head = 0;
        tail = 0;
    }

    /** UI thread: parameter `index` is to become `plain`. */
    void set(uint32_t index, double plain)
    {
        if (index >= count)
            return;
        auto &slot = slots[index];
        slot.value.store(plain, std::memory_order_relaxed);
        slot.sent.store(++slot.sentByUi, std::memory_order_release);
        if (!slot.queued.exchange(true, std::memory_order_acq_rel))
        {
            const uint32_t t = tail.load(std::memory_order_relaxed);
            ring[t].store(index, std::memory_order_relaxed);
            tail.store(next(t), std::memory_order_release);
        }
    }

    /** Either side: whether any value waits; exact only while the other side is idle. */
    bool empty() const { return head.load(std::memory_order_acquire) == tail.load(std::memory_order_acquire); }

    /** UI thread: the value last set for `index` while the plug-in has not taken it. */
    std::optional<double> pending(uint32_t index) const
    {
        if (index >= count)
            return std::nullopt;
        const auto &slot = slots[index];
        if (slot.sentByUi == slot.reached.load(std::memory_order_acquire) ||
            slot.sentByUi == slot.superseded.load(std::memory_order_relaxed))
            return std::nullopt;
        return slot.value.load(std::memory_order_relaxed);
    }

    /**
     * UI thread: every value set so far is to reach the plug-in no more (a state the host
     * loads replaces them). Needs no hold of the plug-in: a consumer that takes them from
     * now on passes them by, and `pending` no longer answers them.
     */
    void supersede()
    {
        for (uint32_t i = 0; i < count; ++i)
            slots[i].superseded.store(slots[i].sentByUi, std::memory_order_release);
    }

    /** Any thread: whether a value set has neither reached the plug-in nor been superseded. */
    bool waiting() const
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const auto &slot = slots[i];
            const uint64_t sent = slot.sent.load(std::memory_order_acquire);
            if (sent != slot.reached.load(std::memory_order_acquire) &&
                sent != slot.superseded.load(std::memory_order_acquire))
                return true;
        }
        return false;
    }

    /**
     * Consumer: hands every value queued when the call starts to `apply(index, plain)`,
     * oldest first, but for those superseded. Call markTaken before taking again.
     */
    template <typename F> void take(F &&apply)
    {
        const uint32_t end = tail.load(std::memory_order_acquire);
        for (uint32_t h = head.load(std::memory_order_relaxed); h != end;)
        {
            const uint32_t index = ring[h].load(std::memory_order_relaxed);
            h = next(h);
            head.store(h, std::memory_order_release);
            auto &slot = slots[index];
            // Off the ring first, then cleared: a value set from here on queues the index
            // again, behind `end`, so no index is in the ring twice and none is taken twice.
            slot.queued.exchange(false, std::memory_order_acq_rel);
            taken[index] = slot.sent.load(std::memory_order_acquire);
            if (taken[index] != slot.superseded.load(std::memory_order_acquire))
                apply(index, slot.value.load(std::memory_order_relaxed));
            takenNow.push_back(index);
        }
    }

    /**
     * Consumer, between `take` and `markTaken`: whether the value taken for `index` has
     * been superseded since (a state loaded meanwhile), so that it must not reach the
     * plug-in after all. Meaningful for an index taken since the last markTaken.
     */
    bool supersededSinceTaken(uint32_t index) const
    {
        return index < count && taken[index] != 0 &&
               slots[index].superseded.load(std::memory_order_acquire) >= taken[index];
    }

    /** Consumer: the values taken so far have reached the plug-in, which answers them from now on. */
    void markTaken()
    {
        for (uint32_t index : takenNow)
            slots[index].reached.store(taken[index], std::memory_order_release);
        takenNow.clear();
    }

  private:
    struct Slot
    {
        std::atomic<double> value{0};
        /** Number of the latest value set, published by the UI thread. */
        std::atomic<uint64_t> sent{0};
        /** Number of the latest value that has reached the plug-in. */
        std::atomic<uint64_t> reached{0};
        /** Number of the latest value superseded before it reached the plug-in (UI thread's). */
        std::atomic<uint64_t> superseded{0};
        std::atomic<bool> queued{false};
        /** The UI thread's own count of `sent`. */
        uint64_t sentByUi{0};
    };
    static_assert(std::atomic<double>::is_always_lock_free);

    uint32_t next(uint32_t i) const { return i == count ? 0 : i + 1; }

    uint32_t count{0};
    std::unique_ptr<Slot[]> slots;
    // Indices of queued parameters; each is queued at most once, so count + 1 places never fill.
    std::unique_ptr<std::atomic<uint32_t>[]> ring;
    std::atomic<uint32_t> head{0}, tail{0};
    // Consumer's: the number taken per index, and the indices taken since markTaken.
    std::vector<uint64_t> taken;
    std::vector<uint32_t> takenNow;
};
} // namespace clapvst3
