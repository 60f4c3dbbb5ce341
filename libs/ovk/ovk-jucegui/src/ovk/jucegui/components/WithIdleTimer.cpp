/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/WithIdleTimer.h"

#include <vector>

namespace ovk::jucegui::components
{
std::unique_ptr<juce::Timer> WithIdleTimer::theTimer;
int64_t WithIdleTimer::timerClients{0};
std::unordered_set<WithIdleTimer *> WithIdleTimer::registeredItems;

namespace
{
struct wiTimer : juce::Timer
{
    void timerCallback() override
    {
        // A callback may unregister or destroy any client, itself included: walk a copy
        // and only touch clients that are still registered.
        const std::vector<WithIdleTimer *> snapshot(WithIdleTimer::registeredItems.begin(),
                                                    WithIdleTimer::registeredItems.end());
        for (auto *client : snapshot)
            if (WithIdleTimer::registeredItems.count(client))
                client->idleTick();
    }
};
} // namespace

WithIdleTimer::WithIdleTimer()
{
    if (!theTimer)
    {
        theTimer = std::make_unique<wiTimer>();
        theTimer->startTimer(tickMs);
    }
    ++timerClients;
}

WithIdleTimer::~WithIdleTimer()
{
    registeredItems.erase(this);
    if (--timerClients == 0 && theTimer)
    {
        theTimer->stopTimer();
        theTimer.reset();
    }
}

void WithIdleTimer::runHoverIdleEnded()
{
    if (onHoverIdleEnded)
        onHoverIdleEnded();
}

void WithIdleTimer::startIdleHover()
{
    registeredItems.insert(this);
    // Restarting the countdown would otherwise leave whatever the fired idle showed
    // (the tooltip) up with nothing left to take it down.
    if (idleFired)
    {
        idleFired = false;
        runHoverIdleEnded();
    }
    idleCountdownMs = idleTimeMs;
}

void WithIdleTimer::endIdleHover()
{
    registeredItems.erase(this);
    if (idleFired)
    {
        idleFired = false;
        runHoverIdleEnded();
    }
}

void WithIdleTimer::restartIdleOnMouseMove(int x, int y)
{
    if (lastIdleMousePosition == juce::Point<int32_t>(x, y))
        return;
    if (idleFired || idleCountdownMs <= 0)
        runHoverIdleEnded();
    idleFired = false;
    idleCountdownMs = idleTimeMs;
    lastIdleMousePosition = {x, y};
}

void WithIdleTimer::idleTick()
{
    if (idleCountdownMs > 0)
    {
        idleCountdownMs -= tickMs;
        if (idleCountdownMs <= 0)
        {
            idleFired = true;
            if (onHoverIdle)
                onHoverIdle();
            // The callback may have unregistered or destroyed this client.
            if (!registeredItems.count(this))
                return;
        }
    }
    if (idleEndCountdownMs > 0)
    {
        idleEndCountdownMs -= tickMs;
        if (idleEndCountdownMs <= 0 && idleFired)
        {
            idleFired = false;
            runHoverIdleEnded();
        }
    }
}
} // namespace ovk::jucegui::components
