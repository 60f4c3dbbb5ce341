/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace clapvst3
{
/**
 * Who calls an active plug-in's process or flush, which CLAP forbids at once: the
 * audio thread for each process call, or the UI thread for a flush of what the host
 * set there (so that it reads, saves and takes effect before the host's call returns).
 *
 * Neither holds it longer than one call of the plug-in. The audio thread waits only
 * for a UI thread inside such a flush (well under a microsecond for a few values), at
 * most `audioWaitLimit`: only a UI thread descheduled mid-flush keeps it longer, and
 * then the process call misses rather than the audio thread waiting on it. The UI
 * thread waits for a process call in progress, at most `uiWaitLimit`, since a call
 * that has not ended by then never may.
 */
class PluginGate
{
  public:
    static constexpr std::chrono::microseconds audioWaitLimit{50};
    static constexpr std::chrono::seconds uiWaitLimit{1};

    /** Audio thread: takes the gate; false when the UI thread kept it past audioWaitLimit. Never sleeps. */
    bool enterAudio() noexcept { return enter(audio, audioWaitLimit, false); }
    /** UI thread: takes the gate; false when a process call kept it past uiWaitLimit. */
    bool enterUi() noexcept { return enter(ui, uiWaitLimit, true); }
    /** The holder gives the gate back. */
    void leave() noexcept { holder.store(none, std::memory_order_release); }

    /** Gives the gate back at the end of the scope of a call that took it. */
    class Held
    {
      public:
        explicit Held(PluginGate &gate) : gate(gate) {}
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        ~Held() { gate.leave(); }

      private:
        PluginGate &gate;
    };

  private:
    enum Holder : uint32_t
    {
        none = 0,
        audio = 1,
        ui = 2,
    };

    bool tryEnter(Holder who) noexcept
    {
        uint32_t expected = none;
        return holder.compare_exchange_strong(expected, who, std::memory_order_acq_rel);
    }

    template <typename Duration> bool enter(Holder who, Duration limit, bool mayYield) noexcept;

    static void pause() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    std::atomic<uint32_t> holder{none};
};

template <typename Duration> bool PluginGate::enter(Holder who, Duration limit, bool mayYield) noexcept
{
    if (tryEnter(who))
        return true;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    for (uint32_t spins = 1;; ++spins)
    {
        if (holder.load(std::memory_order_relaxed) == none && tryEnter(who))
            return true;
        // The clock is read only now and then: a spin is a few nanoseconds.
        if (spins % 64 == 0 && Clock::now() >= deadline)
            return false;
        // The UI thread spins a little, since a process call's gap is short, then lets others run.
        if (mayYield && spins > 4096)
            std::this_thread::yield();
        else
            pause();
    }
}
} // namespace clapvst3
