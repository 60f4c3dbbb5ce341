/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include "ovk/basic_blocks/modulators/clap_transport.h"

namespace
{
using ovk::basic_blocks::modulators::fromClapTransport;
using ovk::basic_blocks::modulators::Transport;

// A host event at 90 BPM in 3/8, with the song at beat 10.5 and the bar starting at beat 8, both
// in CLAP's fixed-point beat time.
clap_event_transport_t hostTransport(uint32_t flags)
{
    clap_event_transport_t e{};
    e.header.size = sizeof(e);
    e.header.type = CLAP_EVENT_TRANSPORT;
    e.flags = flags;
    e.tempo = 90.0;
    e.song_pos_beats = 10 * CLAP_BEATTIME_FACTOR + CLAP_BEATTIME_FACTOR / 2;
    e.bar_start = 8 * CLAP_BEATTIME_FACTOR;
    e.tsig_num = 3;
    e.tsig_denom = 8;
    return e;
}

TEST(FromClapTransport, NoEventReads4By4At120AndKeepsThePositions)
{
    Transport t;
    t.timeInBeats = 7.5;
    t.status = Transport::PLAYING;
    t.timeSigNumerator = 7;
    // Without an event the signature and tempo fall back to 4/4 at 120 BPM and the status to 0,
    // while the time in beats is left as it was.
    fromClapTransport(t, nullptr);
    EXPECT_EQ(t.timeSigNumerator, 4);
    EXPECT_EQ(t.timeSigDenominator, 4);
    EXPECT_EQ(t.tempo, 120.0);
    EXPECT_EQ(t.status, 0u);
    EXPECT_EQ(t.timeInBeats, 7.5);
}

struct FlagCase
{
    uint32_t flags;
    uint32_t status;
    bool takesPositions;
};
class TransportFlags : public ::testing::TestWithParam<FlagCase>
{
};
// Playing, recording and loop flags map to status bits 2, 4 and 8, summed when combined; positions
// are taken only with playing or recording set.
INSTANTIATE_TEST_SUITE_P(
    Flags, TransportFlags,
    ::testing::Values(FlagCase{0, 0, false}, FlagCase{CLAP_TRANSPORT_IS_PLAYING, 2, true},
                      FlagCase{CLAP_TRANSPORT_IS_RECORDING, 4, true},
                      FlagCase{CLAP_TRANSPORT_IS_LOOP_ACTIVE, 8, false},
                      FlagCase{CLAP_TRANSPORT_IS_PLAYING | CLAP_TRANSPORT_IS_LOOP_ACTIVE, 10,
                               true}));

TEST_P(TransportFlags, StatusTempoAndSignatureAlwaysPositionsOnlyWhileRunning)
{
    const auto &c = GetParam();
    Transport t;
    // All three positions start at 1.25, so one left untouched shows 1.25 instead of the host's
    // 10.5 or 8.
    t.timeInBeats = t.hostTimeInBeats = t.lastBarStartInBeats = 1.25;
    auto e = hostTransport(c.flags);
    fromClapTransport(t, &e);
    EXPECT_EQ(t.status, c.status);
    EXPECT_EQ(t.tempo, 90.0);
    EXPECT_EQ(t.timeSigNumerator, 3);
    EXPECT_EQ(t.timeSigDenominator, 8);
    EXPECT_EQ(t.timeInBeats, c.takesPositions ? 10.5 : 1.25);
    EXPECT_EQ(t.hostTimeInBeats, c.takesPositions ? 10.5 : 1.25);
    EXPECT_EQ(t.lastBarStartInBeats, c.takesPositions ? 8.0 : 1.25);
}
} // namespace
