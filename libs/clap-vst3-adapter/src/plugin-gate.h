/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace clapvst3
{
/**
 * Who calls an active plug-in's process or flush, which CLAP forbids at once: the
 * audio thread for each process call, or another thread for a flush of what the host
 * set there (so that it reads, saves and takes effect before the host's call returns).
 *
 * Neither holds it longer than one call of the plug-in. The audio thread waits only
 * for another thread inside such a flush (well under a microsecond for a few values),
 * at most `audioWaitLimit`: only a thread descheduled mid-flush keeps it longer, and
 * then the process call misses rather than the audio thread waiting on it.
 *
 * Any other thread waits while process calls come and go, but for no single call longer
 * than that call may take in real time (`perCall`, its block's duration): a call that
 * holds the gate longer is stalled (a host callback waiting on a lock the waiting
 * thread's host holds, say), and waiting on it would only stall the audio with it. Nor
 * does it wait longer than `otherWaitCap` in all, however many calls come.
 *
 * `Clock` is std::chrono::steady_clock but in tests, which count time as they need.
 */
template <typename Clock> class BasicPluginGate
{
  public:
    static constexpr std::chrono::microseconds audioWaitLimit{50};
    static constexpr std::chrono::seconds otherWaitCap{1};

    /** Audio thread: takes the gate; false when a flush kept it past audioWaitLimit. Never sleeps. */
    bool enterAudio() noexcept
    {
        // The clock is first read only when the gate is not free at once.
        typename Clock::time_point until{};
        const auto deadline = [&until](typename Clock::time_point now)
        {
            if (until == typename Clock::time_point{})
                until = now + audioWaitLimit;
            return until;
        };
        if (!enter(audio, deadline, false))
            return false;
        audioCalls.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    /**
     * Any thread but the audio thread, never one that holds the gate (see heldByThisThread):
     * takes the gate; false when one holder kept it past `perCall`, or all of them past
     * otherWaitCap.
     */
    bool enterOther(std::chrono::nanoseconds perCall) noexcept
    {
        typename Clock::time_point cap{}, callEnds{};
        uint32_t seen = 0;
        const auto deadline = [&](typename Clock::time_point now)
        {
            const uint32_t calls = audioCalls.load(std::memory_order_relaxed);
            if (cap == typename Clock::time_point{})
                cap = now + otherWaitCap;
            // A new process call began: the one before ended in time, so this one gets its own time.
            else if (calls == seen)
                return std::min(callEnds, cap);
            seen = calls;
            callEnds = now + perCall;
            return std::min(callEnds, cap);
        };
        return enter(other, deadline, true);
    }

    /**
     * Any thread but the audio thread's process calls, where waiting is no option (a host
     * deactivating the plug-in from its audio thread): takes the gate only if it is free
     * at once. Neither spins nor reads the clock.
     */
    bool tryEnterOther() noexcept { return tryEnter(other); }

    /** Whether the calling thread holds the gate: a host calling in again from inside its process call. */
    bool heldByThisThread() const noexcept
    {
        // Only the holder writes its own id here, and clears it before it leaves.
        return holderThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

    /** The holder gives the gate back. */
    void leave() noexcept
    {
        holderThread.store(std::thread::id{}, std::memory_order_relaxed);
        holder.store(none, std::memory_order_release);
    }

    /** Gives the gate back at the end of the scope of a call that took it. */
    class Held
    {
      public:
        explicit Held(BasicPluginGate &gate) : gate(gate) {}
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        ~Held() { gate.leave(); }

      private:
        BasicPluginGate &gate;
    };

  private:
    enum Holder : uint32_t
    {
        none = 0,
        audio = 1,
        other = 2,
    };

    bool tryEnter(Holder who) noexcept
    {
        uint32_t expected = none;
        if (!holder.compare_exchange_strong(expected, who, std::memory_order_acq_rel))
            return false;
        holderThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }

    /**
     * Spins for the gate. `deadline(now)` answers when to give up; it is asked first when
     * the gate is not free at once, and again once that time has come, so it may move on
     * with what it sees by then.
     */
    template <typename Deadline> bool enter(Holder who, Deadline &&deadline, bool mayYield) noexcept;

    static void pause() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    std::atomic<uint32_t> holder{none};
    std::atomic<std::thread::id> holderThread{};
    static_assert(std::atomic<std::thread::id>::is_always_lock_free, "the audio thread never locks");
    /** Process calls that took the gate, counted so that a waiting thread sees them come and go. */
    std::atomic<uint32_t> audioCalls{0};
};

template <typename Clock>
template <typename Deadline>
bool BasicPluginGate<Clock>::enter(Holder who, Deadline &&deadline, bool mayYield) noexcept
{
    if (tryEnter(who))
        return true;
    auto until = deadline(Clock::now());
    for (uint32_t spins = 1;; ++spins)
    {
        if (holder.load(std::memory_order_relaxed) == none && tryEnter(who))
            return true;
        // The clock is read only now and then: a spin is a few nanoseconds. A yield may
        // take the rest of a time slice on a busy machine, so one that yields reads it each turn.
        const bool yielding = mayYield && spins > 4096;
        if (yielding || spins % 64 == 0)
        {
            const auto now = Clock::now();
            if (now >= until)
            {
                // A waiter descheduled past its deadline gets one more look before it gives up.
                until = deadline(now);
                if (now >= until)
                    return tryEnter(who);
            }
        }
        // A waiter that may yield spins a little, since a process call's gap is short, then lets others run.
        if (yielding)
            std::this_thread::yield();
        else
            pause();
    }
}

using PluginGate = BasicPluginGate<std::chrono::steady_clock>;
} // namespace clapvst3
