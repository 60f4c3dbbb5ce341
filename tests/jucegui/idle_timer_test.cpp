/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "jucegui-test-support.h"

#include "ovk/jucegui/components/EditableComponentBase.h"

namespace
{
using namespace ovk::jucegui;
using components::WithIdleTimer;
using test::EventLog;

// A bare component with the editable mix-in whose hover callbacks append "<name> idle" and "<name>
// ended" to a shared log. Each test then checks the order of the idle events by comparing the
// whole log.
struct HoverWidget : juce::Component, components::EditableComponentBase<HoverWidget>
{
    HoverWidget(EventLog &log, std::string name) : log(log), name(std::move(name))
    {
        // Both lambdas capture this, so a tick that reaches either callback must not run after the
        // widget is gone.
        onHoverIdle = [this]() { this->log.push_back(this->name + " idle"); };
        onHoverIdleEnded = [this]() { this->log.push_back(this->name + " ended"); };
    }
    // A reference: the log must outlive the widget, as it does in every test below, which declares
    // the log first.
    EventLog &log;
    std::string name;
};

// Ticks the shared timer by hand: the countdowns step by the nominal 50 ms per tick.
void tick(int n = 1)
{
    // Calls the callback directly instead of waiting on the message loop, so each test decides
    // exactly how many 50 ms steps pass. theTimer must exist, which needs at least one widget
    // alive.
    for (int i = 0; i < n; ++i)
        WithIdleTimer::theTimer->timerCallback();
}

// The default idle time is one second: 19 ticks (950 ms) log nothing and the 20th (1000 ms) fires.
// Forty more ticks add nothing, so a resting hover fires once, and endHover logs "ended" at once.
TEST(IdleTimer, RestingFiresOnceAfterASecondAndLeavingEndsIt)
{
    EventLog log;
    HoverWidget w(log, "w");
    w.startHover();
    EXPECT_TRUE(w.hoverActive);
    tick(19);
    EXPECT_TRUE(log.empty());
    tick(1);
    EXPECT_EQ(log, (EventLog{"w idle"}));
    tick(40);
    EXPECT_EQ(log.size(), 1u);
    w.endHover();
    EXPECT_FALSE(w.hoverActive);
    EXPECT_EQ(log, (EventLog{"w idle", "w ended"}));
}

// Ten ticks are 500 ms, short of the second. Ending an unfired hover logs nothing, and the 30
// later ticks show its countdown stopped too.
TEST(IdleTimer, ShortHoverFiresNothing)
{
    EventLog log;
    HoverWidget w(log, "w");
    w.startHover();
    tick(10);
    w.endHover();
    tick(30);
    EXPECT_TRUE(log.empty());
}

// A move to the same point (5, 5) neither ends nor restarts. The move to (6, 5) ends the fired
// hover and rearms the full countdown: after it, 19 ticks add nothing and the 20th logs idle
// again.
TEST(IdleTimer, MovingEndsAFiredHoverAndRearms)
{
    EventLog log;
    HoverWidget w(log, "w");
    w.startHover();
    w.restartIdleOnMouseMove(5, 5);
    tick(20);
    w.restartIdleOnMouseMove(5, 5);
    EXPECT_EQ(log, (EventLog{"w idle"}));
    w.restartIdleOnMouseMove(6, 5);
    EXPECT_EQ(log, (EventLog{"w idle", "w ended"}));
    tick(19);
    EXPECT_EQ(log.size(), 2u);
    tick(1);
    EXPECT_EQ(log.back(), "w idle");
}

// With both countdowns at 2000 ms, 39 ticks (1950 ms) log nothing, the 40th logs idle and ended
// together, and 60 more (3 s) add nothing.
TEST(IdleTimer, AClientSetEndCountdownFiresAgainThenEnds)
{
    EventLog log;
    HoverWidget w(log, "w");
    w.startHover();
    // What the editor does after a wheel edit: show now, and end by itself later.
    w.idleCountdownMs = 2000;
    w.idleEndCountdownMs = 2000;
    w.idleFired = true;
    tick(39);
    EXPECT_TRUE(log.empty());
    tick(1);
    EXPECT_EQ(log, (EventLog{"w idle", "w ended"}));
    tick(60);
    EXPECT_EQ(log.size(), 2u);
}

// Starting again over a fired hover first logs "ended". The later endHover then finds nothing to
// end, so the log stays at two.
TEST(IdleTimer, RestartingAFiredHoverEndsItFirst)
{
    EventLog log;
    HoverWidget w(log, "w");
    w.startHover();
    tick(20);
    w.startHover(); // focus arrives while the tooltip shows
    EXPECT_EQ(log, (EventLog{"w idle", "w ended"}));
    w.endHover();
    EXPECT_EQ(log.size(), 2u);
}

// The timer is created by the first client and dropped when timerClients falls back to zero. The
// opening assertion needs every earlier test to have destroyed its widgets.
TEST(IdleTimer, SharedTimerLivesExactlyAsLongAsItsClients)
{
    ASSERT_EQ(WithIdleTimer::theTimer, nullptr);
    {
        EventLog log;
        HoverWidget a(log, "a");
        auto *first = WithIdleTimer::theTimer.get();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isTimerRunning());
        {
            HoverWidget b(log, "b");
            EXPECT_EQ(WithIdleTimer::theTimer.get(), first);
        }
        EXPECT_EQ(WithIdleTimer::theTimer.get(), first);
    }
    EXPECT_EQ(WithIdleTimer::theTimer, nullptr);
    EXPECT_EQ(WithIdleTimer::timerClients, 0);
}

// All three start on the same call, so all reach their idle point on the 20th tick. Whichever runs
// first resets the other two owners from inside the tick. One log line means the destroyed widgets
// were skipped in that tick, and one registered item is the survivor.
TEST(IdleTimer, ACallbackMayDestroyOtherHoveredWidgets)
{
    EventLog log;
    auto a = std::make_unique<HoverWidget>(log, "a");
    auto b = std::make_unique<HoverWidget>(log, "b");
    auto c = std::make_unique<HoverWidget>(log, "c");
    // Whichever fires first destroys the other two, as closing a panel would.
    auto destroyOthers = [&](HoverWidget *self) {
        // self is captured by value and the owners by reference, so reset() clears the test's own
        // unique_ptrs.
        return [&, self]() {
            log.push_back(self->name + " idle");
            for (auto *p : {&a, &b, &c})
                if (p->get() != self)
                    p->reset();
        };
    };
    a->onHoverIdle = destroyOthers(a.get());
    b->onHoverIdle = destroyOthers(b.get());
    c->onHoverIdle = destroyOthers(c.get());
    a->startHover();
    b->startHover();
    c->startHover();
    tick(20);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(WithIdleTimer::registeredItems.size(), 1u);
}

// The callback ends its own hover from inside the tick. "w ended" follows "idle" at once, and the
// empty registry shows the widget unregistered during its own callback. 25 ticks leave room past
// the 20 needed.
TEST(IdleTimer, ACallbackMayEndItsOwnHover)
{
    EventLog log;
    HoverWidget w(log, "w");
    w.idleEndCountdownMs = 50;
    w.onHoverIdle = [&]() {
        log.push_back("idle");
        w.endHover();
    };
    w.startHover();
    tick(25);
    EXPECT_EQ(log, (EventLog{"idle", "w ended"}));
    EXPECT_TRUE(WithIdleTimer::registeredItems.empty());
}

// A 100 ms idle time keeps the real wait short. pumpUntil only fails once the wait bound passes.
TEST(IdleTimer, TheRealTimerTicks)
{
    EventLog log;
    HoverWidget w(log, "w");
    w.idleTimeMs = 100;
    w.startHover();
    // The check is that it ticks, not how soon.
    EXPECT_TRUE(test::pumpUntil([&] { return !log.empty(); })) << "the timer never ticked";
    EXPECT_EQ(log, (EventLog{"w idle"}));
}
} // namespace
