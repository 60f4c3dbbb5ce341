/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "transport.h"

#include <cmath>
#include <limits>

#include <clap/fixedpoint.h>

namespace clapvst3
{
namespace
{
using Steinberg::Vst::ProcessContext;

// Fixed point with a saturating conversion: a wild host value must not be undefined behaviour.
int64_t toFixed(double value, int64_t factor)
{
    // Non-finite products such as NaN or infinity become 0. Anything else is clamped to plus or
    // minus 9.2e18, just inside the int64 range of about 9.22e18, so the cast below is always
    // defined.
    const double scaled = value * double(factor);
    if (!std::isfinite(scaled))
        return 0;
    constexpr double limit = 9.2e18;
    return int64_t(std::fmax(-limit, std::fmin(limit, scaled)));
}
} // namespace

// The event sits at sample 0 of the block. Each flag is set only when the host's matching validity
// bit is set. Fields with no flag stay zero from value-initialisation, including the loop
// positions in seconds.
clap_event_transport_t transportFromContext(const ProcessContext &context)
{
    clap_event_transport_t t{};
    t.header.size = sizeof(t);
    t.header.time = 0;
    t.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    t.header.type = CLAP_EVENT_TRANSPORT;
    // The 4/4 default stays in place when the host's signature is rejected, so the bar arithmetic
    // below never divides by zero.
    t.tsig_num = 4;
    t.tsig_denom = 4;

    const uint32_t state = context.state;
    if (state & ProcessContext::kPlaying)
        t.flags |= CLAP_TRANSPORT_IS_PLAYING;
    if (state & ProcessContext::kRecording)
        t.flags |= CLAP_TRANSPORT_IS_RECORDING;
    if (state & ProcessContext::kCycleActive)
        t.flags |= CLAP_TRANSPORT_IS_LOOP_ACTIVE;

    // A non-finite or non-positive tempo is dropped along with its flag.
    if ((state & ProcessContext::kTempoValid) && std::isfinite(context.tempo) && context.tempo > 0)
    {
        t.flags |= CLAP_TRANSPORT_HAS_TEMPO;
        t.tempo = context.tempo;
    }

    // Both parts must be positive and fit the uint16 fields. Otherwise the default 4/4 stays and
    // the time-signature flag stays clear.
    const bool sigValid = (state & ProcessContext::kTimeSigValid) && context.timeSigNumerator > 0 &&
                          context.timeSigDenominator > 0 &&
                          context.timeSigNumerator <= std::numeric_limits<uint16_t>::max() &&
                          context.timeSigDenominator <= std::numeric_limits<uint16_t>::max();
    if (sigValid)
    {
        t.flags |= CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
        t.tsig_num = uint16_t(context.timeSigNumerator);
        t.tsig_denom = uint16_t(context.timeSigDenominator);
    }

    if (state & ProcessContext::kProjectTimeMusicValid)
    {
        t.flags |= CLAP_TRANSPORT_HAS_BEATS_TIMELINE;
        t.song_pos_beats = toFixed(context.projectTimeMusic, CLAP_BEATTIME_FACTOR);
        if (state & ProcessContext::kBarPositionValid)
        {
            t.bar_start = toFixed(context.barPositionMusic, CLAP_BEATTIME_FACTOR);
            // Bar length in quarter notes. For 6/8 that is 4*6/8 = 3, so a bar position of 9
            // quarters rounds to bar 3.
            const double quartersPerBar = 4.0 * t.tsig_num / t.tsig_denom;
            const double bar = std::round(context.barPositionMusic / quartersPerBar);
            // Keeps the int32 cast defined. A bar number that is non-finite or out of range leaves
            // bar_number at 0.
            if (std::isfinite(bar) && std::fabs(bar) < 2e9)
                t.bar_number = int32_t(bar);
        }
        if (state & ProcessContext::kCycleValid)
        {
            t.loop_start_beats = toFixed(context.cycleStartMusic, CLAP_BEATTIME_FACTOR);
            t.loop_end_beats = toFixed(context.cycleEndMusic, CLAP_BEATTIME_FACTOR);
        }
    }

    // Position in seconds is samples divided by rate. For example, 96000 samples at 48000 Hz gives
    // 2 s, then scaled by the fixed-point factor.
    if (context.sampleRate > 0)
    {
        t.flags |= CLAP_TRANSPORT_HAS_SECONDS_TIMELINE;
        t.song_pos_seconds =
            toFixed(double(context.projectTimeSamples) / context.sampleRate, CLAP_SECTIME_FACTOR);
    }
    return t;
}
} // namespace clapvst3
