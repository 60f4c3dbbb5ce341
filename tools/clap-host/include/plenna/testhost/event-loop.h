/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

#include "plenna/testhost/plugin-instance.h"

namespace plenna::testhost
{

/**
 * The host's main loop as a DAW runs it: poll() over the descriptors the
 * plug-in registered (and the host's own), sleeping until the next timer is
 * due, then calling the plug-in for each ready descriptor and each due timer,
 * and running a requested main-thread callback. Main thread.
 */
class EventLoop
{
  public:
    explicit EventLoop(PluginInstance &plugin) : _plugin(plugin) {}

    /** A descriptor of the host's own (its X connection), served by `onReady`. */
    void watch(int fd, std::function<void()> onReady) { _own[fd] = std::move(onReady); }

    void runFor(std::chrono::milliseconds duration);

    uint64_t timerCalls() const noexcept { return _timerCalls; }
    uint64_t fdCalls() const noexcept { return _fdCalls; }

  private:
    using Clock = std::chrono::steady_clock;
    /** One poll and what it found; never sleeps past `until`. */
    void iterate(Clock::time_point until);
    void syncTimers(Clock::time_point now);

    PluginInstance &_plugin;
    std::map<int, std::function<void()>> _own;
    std::map<clap_id, Clock::time_point> _nextDue;
    uint64_t _timerCalls{0};
    uint64_t _fdCalls{0};
};

} // namespace plenna::testhost
