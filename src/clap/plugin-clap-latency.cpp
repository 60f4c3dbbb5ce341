/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The latency Oversample adds, as CLAP lets it change: taken in activate, and a
// change while active asks the host to restart.
#include "plugin-clap.h"

namespace quorvel::plenna::clapimpl
{
namespace
{
bool isOn(float value) { return value > 0.5f; }
} // namespace

uint32_t Plenna::latencyWanted() const noexcept
{
    return isOn(engine->valueSeenByMain(engine->patch.routingNode.oversample)) ? oversamplingLatency : 0;
}

void Plenna::askForRestartIfLatencyChanged() noexcept
{
    if (!isActive())
        return;
    const auto wanted = latencyWanted();
    if (wanted == activeLatency)
    {
        // Switched back before the host restarted: a later switch asks again.
        restartAskedFor.reset();
        return;
    }
    if (restartAskedFor == wanted)
        return;
    restartAskedFor = wanted;
    _host.requestRestart();
}

void Plenna::noticeOversampleChange() noexcept
{
    // Where a glide of it ends, as the main thread reads it.
    const bool on = isOn(engine->patch.routingNode.oversample.setting());
    if (on == engineOversample)
        return;
    engineOversample = on;
    _host.requestCallback();
}
} // namespace quorvel::plenna::clapimpl
