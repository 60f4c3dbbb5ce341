/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// How the tests that open windows wait for what the code under test does in its own
// time: an editor's first paint, a menu's window, a worker thread's result, a timer's
// tick, another thread's signal. Always on the condition itself, never for a while.

#include <chrono>
#include <functional>

namespace plenna_test
{
/**
 * The bound on every such wait. Minutes: a sanitizer build beside other builds on a
 * machine loaded several times over its cores takes tens of seconds for what an idle
 * one does at once. No working run comes near it; a broken one fails there instead of
 * hanging until the test driver's own timeout, which says nothing about what was
 * awaited.
 */
inline constexpr std::chrono::minutes waitBound{3};

/**
 * Runs `turn` (a round of whatever loop does the work: the host's poll loop, JUCE's
 * message queue, a short pause while other threads do it) until `done` answers true;
 * false once waitBound has passed without it.
 */
inline bool waitUntil(const std::function<bool()> &done, const std::function<void()> &turn)
{
    const auto deadline = std::chrono::steady_clock::now() + waitBound;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        turn();
    }
    return true;
}
} // namespace plenna_test
