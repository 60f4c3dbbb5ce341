/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

namespace ovk::jucegui::components
{
/**
 * Hover idle client: fires onHoverIdle once the pointer (or focus) has rested for
 * idleTimeMs, and onHoverIdleEnded when that resting hover ends. All clients share one
 * 50 ms timer that exists while at least one client exists; it ticks only the hovered
 * (registered) clients. Message thread only. A callback may destroy a client: the
 * timer walks a snapshot and skips clients that have left in the meantime.
 */
struct WithIdleTimer
{
    static constexpr int tickMs{50};

    WithIdleTimer();
    ~WithIdleTimer();
    WithIdleTimer(const WithIdleTimer &) = delete;
    WithIdleTimer &operator=(const WithIdleTimer &) = delete;

    /** Registers the client and arms the countdown; an idle hover that had fired ends first. */
    void startIdleHover();
    /** Unregisters the client, ending a fired idle hover. */
    void endIdleHover();
    /** From mouseMove: a move to a new integer position ends a fired idle hover and re-arms. */
    void restartIdleOnMouseMove(int x, int y);
    /** One 50 ms step of this client's countdowns. */
    void idleTick();

    int64_t idleCountdownMs{1};
    /** Time left until a fired idle hover ends by itself; 0 means never. Set by clients. */
    int64_t idleEndCountdownMs{0};
    bool idleFired{false};
    juce::Point<int32_t> lastIdleMousePosition{0, 0};
    std::function<void()> onHoverIdle;
    std::function<void()> onHoverIdleEnded;
    int32_t idleTimeMs{1000};

    static std::unique_ptr<juce::Timer> theTimer;
    static int64_t timerClients;
    static std::unordered_set<WithIdleTimer *> registeredItems;

  private:
    void runHoverIdleEnded();
};
} // namespace ovk::jucegui::components
