/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plenna/testhost/event-loop.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace plenna::testhost
{
namespace
{
short pollEvents(clap_posix_fd_flags_t flags)
{
    short events = 0;
    if (flags & CLAP_POSIX_FD_READ)
        events |= POLLIN;
    if (flags & CLAP_POSIX_FD_WRITE)
        events |= POLLOUT;
    // poll() reports errors whatever is asked for.
    return events;
}

clap_posix_fd_flags_t clapFlags(short revents)
{
    clap_posix_fd_flags_t flags = 0;
    if (revents & POLLIN)
        flags |= CLAP_POSIX_FD_READ;
    if (revents & POLLOUT)
        flags |= CLAP_POSIX_FD_WRITE;
    if (revents & (POLLERR | POLLHUP | POLLNVAL))
        flags |= CLAP_POSIX_FD_ERROR;
    return flags;
}
} // namespace

// Calls iterate until the deadline passes; each pass sleeps at most until the deadline or the
// earliest due timer, so the loop returns soon after the duration even when nothing is registered.
void EventLoop::runFor(std::chrono::milliseconds duration)
{
    const auto until = Clock::now() + duration;
    while (Clock::now() < until)
        iterate(until);
}

// Drops due times of timers the plug-in has unregistered. A new timer gets its first due time one
// period from now, and try_emplace leaves the due times of known timers as they are. For example,
// a 30 ms timer first seen at time t is due at t + 30 ms.
void EventLoop::syncTimers(Clock::time_point now)
{
    const auto timers = _plugin.host().timers();
    std::erase_if(_nextDue, [&](const auto &entry) { return !timers.count(entry.first); });
    for (const auto &[id, period] : timers)
        _nextDue.try_emplace(id, now + std::chrono::milliseconds(period));
}

void EventLoop::iterate(Clock::time_point until)
{
    syncTimers(Clock::now());
    auto wake = until;
    for (const auto &[id, due] : _nextDue)
        wake = std::min(wake, due);

    const auto pluginFds = _plugin.host().fds();
    std::vector<pollfd> pfds;
    for (const auto &[fd, flags] : pluginFds)
        pfds.push_back({fd, pollEvents(flags), 0});
    for (const auto &[fd, onReady] : _own)
        pfds.push_back({fd, POLLIN, 0});
    // Rounds the wait up, so 0.4 ms left becomes a 1 ms wait and not a 0 ms spin. A wake time
    // already past gives a negative count, which is clamped to 0 so poll returns at once.
    const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
    ::poll(pfds.data(), pfds.size(), int(std::max<decltype(waitMs)>(waitMs, 0)));

    for (const auto &pfd : pfds)
    {
        if (!pfd.revents)
            continue;
        // A descriptor the plug-in has also registered goes to the plug-in, not to the loop's own
        // handler.
        if (auto own = _own.find(pfd.fd); own != _own.end() && !pluginFds.count(pfd.fd))
        {
            own->second();
            continue;
        }
        // An earlier callback of this round may have unregistered it.
        if (!_plugin.host().fds().count(pfd.fd))
            continue;
        ++_fdCalls;
        _plugin.fireFd(pfd.fd, clapFlags(pfd.revents));
    }

    const auto now = Clock::now();
    syncTimers(now);
    for (auto &[id, due] : _nextDue)
    {
        // Skips timers that a callback earlier in this pass unregistered.
        if (due > now || !_plugin.host().timers().count(id))
            continue;
        ++_timerCalls;
        _plugin.fireTimer(id);
        const auto period = std::chrono::milliseconds(_plugin.host().timers()[id]);
        // Moves one period ahead but never behind now, so a late pass fires once instead of
        // catching up in a burst: due 100, period 10, now 135 gives a next due time of 135.
        due = std::max(due + period, now);
    }
    // Runs at most one pending main-thread callback per pass, after descriptors and timers.
    _plugin.runMainThreadCallback();
}

} // namespace plenna::testhost
