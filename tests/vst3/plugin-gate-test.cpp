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
struct CountingClock;
using Gate = clapvst3::BasicPluginGate<CountingClock>;

struct CountingClock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<CountingClock>;
    static constexpr bool is_steady = true;

    static inline std::atomic<rep> ticks{0};
    /** A holder that gives the gate back once the clock reads `leaveAt`: a call that ends in its time. */
    static inline std::atomic<Gate *> holder{nullptr};
    static inline std::atomic<rep> leaveAt{0};

    static time_point now()
    {
        const rep t = ticks.fetch_add(1000) + 1000;
        if (t >= leaveAt.load())
            if (Gate *gate = holder.exchange(nullptr))
                gate->leave();
        return time_point(duration(t));
    }
    /** The time without reading the clock (a reading moves it on). */
    static time_point peek() { return time_point(duration(ticks.load())); }
};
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
    // The call ends two milliseconds in, as the waiter's readings count them.
    CountingClock::leaveAt = (CountingClock::peek() + milliseconds(2)).time_since_epoch().count();
    CountingClock::holder = &gate;
    bool entered = false;
    std::thread([&] { entered = gate.enterOther(milliseconds(3)); }).join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(CountingClock::holder.load(), nullptr) << "the call ended before the waiter gave up";
    EXPECT_FALSE(gate.enterAudio()) << "the waiter holds it now";
}

TEST(PluginGate, AThreadThatMayNotWaitTakesOnlyAFreeGateAndReadsNoClock)
{
    // A host deactivating from its audio thread: whoever holds the gate, no time passes.
    Gate gate;
    for (const bool audioHolds : {true, false})
    {
        SCOPED_TRACE(audioHolds ? "a process call holds it" : "a flush holds it");
        ASSERT_TRUE(audioHolds ? gate.enterAudio() : gate.tryEnterOther());
        bool entered = true;
        const auto start = CountingClock::peek();
        std::thread([&] { entered = gate.tryEnterOther(); }).join();
        EXPECT_FALSE(entered);
        EXPECT_EQ(CountingClock::peek(), start);
        gate.leave();
    }
    ASSERT_TRUE(gate.tryEnterOther());
    EXPECT_FALSE(gate.enterAudio()) << "the thread that tried holds it now";
    gate.leave();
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
