/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// How long the gate between the audio thread and the other threads waits, counted on a
// clock of the test's own: each reading moves it on by a microsecond, so a wait's length
// is a number of readings, the same on any machine.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "plugin-gate.h"

namespace
{
struct CountingClock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<CountingClock>;
    static constexpr bool is_steady = true;

    static inline std::atomic<rep> ticks{0};
    static time_point now() { return time_point(duration(ticks.fetch_add(1000) + 1000)); }
    /** The time without reading the clock (a reading moves it on). */
    static time_point peek() { return time_point(duration(ticks.load())); }
};
using Gate = clapvst3::BasicPluginGate<CountingClock>;
using std::chrono::milliseconds;

TEST(PluginGate, AWaiterGivesUpOnAProcessCallPastItsTimeNotAtTheCap)
{
    // A process call stalled in the host: a flush waits out that call's time and no more.
    Gate gate;
    ASSERT_TRUE(gate.enterAudio());
    for (const auto perCall : {milliseconds(3), milliseconds(20)})
    {
        SCOPED_TRACE(perCall.count());
        bool entered = true;
        const auto start = CountingClock::peek();
        std::thread([&] { entered = gate.enterOther(perCall); }).join();
        const auto waited = CountingClock::peek() - start;
        EXPECT_FALSE(entered);
        EXPECT_GE(waited, perCall);
        EXPECT_LE(waited, perCall + milliseconds(1));
    }
    gate.leave();
}

TEST(PluginGate, AWaiterTakesTheGateOnceTheProcessCallEndsInItsTime)
{
    Gate gate;
    ASSERT_TRUE(gate.enterAudio());
    std::atomic<bool> entered{false};
    std::thread waiter([&] { entered = gate.enterOther(milliseconds(3)); });
    // The call ends two milliseconds in, as the waiter's readings count them.
    const auto ends = CountingClock::peek() + milliseconds(2);
    while (CountingClock::peek() < ends)
        std::this_thread::yield();
    gate.leave();
    waiter.join();
    EXPECT_TRUE(entered);
    EXPECT_FALSE(gate.enterAudio()) << "the waiter holds it now";
}

TEST(PluginGate, OnlyTheHolderSeesItHoldsTheGate)
{
    Gate gate;
    EXPECT_FALSE(gate.heldByThisThread());
    ASSERT_TRUE(gate.enterAudio());
    EXPECT_TRUE(gate.heldByThisThread());
    bool elsewhere = true;
    std::thread([&] { elsewhere = gate.heldByThisThread(); }).join();
    EXPECT_FALSE(elsewhere);
    gate.leave();
    EXPECT_FALSE(gate.heldByThisThread());
}
} // namespace
