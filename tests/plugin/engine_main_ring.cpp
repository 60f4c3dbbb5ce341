/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// What the main thread reads back of what it sent, while the engine has applied
// only part of it.
#include <gtest/gtest.h>

#include "engine/main-to-audio-ring.h"

namespace
{
using quorvel::plenna::MainToAudioMsg;
using quorvel::plenna::MainToAudioRing;
using quorvel::plenna::Patch;
using M = MainToAudioMsg;
namespace fpp = ovk::filtersplusplus;

// 4242 is an id the Patch does not have.
constexpr uint32_t mixId{2}, unknownId{4242};

M msg(uint32_t kind, uint32_t id = 0, float value = 0.f)
{
    M m{};
    m.kind = kind;
    m.id = id;
    m.value = value;
    return m;
}

// Pops n records, then marks them applied together with a single markApplied.
void pop(MainToAudioRing &ring, int n)
{
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(ring.pop());
    ring.markApplied();
}

TEST(MainToAudioRing, WhatIsSentIsPendingUntilTheEngineHasAppliedTheMessageThatSentItLast)
{
    MainToAudioRing ring{Patch{}};
    static const char name[] = "Sent";
    auto named = msg(M::SET_PATCH_NAME);
    named.text = name;
    auto setup = msg(M::SET_FILTER_SETUP, 1);
    setup.filterModel = fpp::FilterModel::Comb;
    // Mix is sent twice, 0.3 and then 0.7, with the clean mark between the two values.
    for (const auto &m : {msg(M::EDIT_PARAM, mixId, 0.3f), named, setup, msg(M::MARK_CLEAN),
                          msg(M::SET_PARAM_QUIET, mixId, 0.7f), msg(M::GESTURE_END, mixId)})
        ASSERT_TRUE(ring.push(m));

    // What is pending is the last value sent, 0.7.
    EXPECT_EQ(ring.pendingValue(mixId), 0.7f);
    EXPECT_STREQ(ring.pendingName(), "Sent");
    ASSERT_TRUE(ring.pendingFilterSetup(1));
    EXPECT_EQ(ring.pendingFilterSetup(1)->model, fpp::FilterModel::Comb);
    EXPECT_FALSE(ring.pendingFilterSetup(0));
    EXPECT_EQ(ring.pendingDirty(), true) << "a value after the clean mark makes the patch dirty again";

    // The engine has taken the first four: the name, the setup and the clean mark.
    pop(ring, 4);
    // Mix is still pending, because its last sender, the fifth record, has not been applied, even
    // though the first has.
    EXPECT_EQ(ring.pendingValue(mixId), 0.7f);
    EXPECT_EQ(ring.pendingName(), nullptr);
    EXPECT_FALSE(ring.pendingFilterSetup(1));
    EXPECT_EQ(ring.pendingDirty(), true);

    // Once all six records are applied, neither the value nor the dirty mark is pending.
    pop(ring, 2);
    EXPECT_FALSE(ring.pendingValue(mixId));
    EXPECT_FALSE(ring.pendingDirty());
}

TEST(MainToAudioRing, PoppedButNotYetAppliedStillCountsAsPending)
{
    MainToAudioRing ring{Patch{}};
    ASSERT_TRUE(ring.push(msg(M::EDIT_PARAM, mixId, 0.3f)));
    ASSERT_TRUE(ring.pop());
    // A popped record stays pending until markApplied.
    EXPECT_EQ(ring.pendingValue(mixId), 0.3f);
    ring.markApplied();
    EXPECT_FALSE(ring.pendingValue(mixId));
}

TEST(MainToAudioRing, DroppedRecordsAndUnknownIdsLeaveNoTrace)
{
    MainToAudioRing ring{Patch{}};
    ASSERT_TRUE(ring.push(msg(M::EDIT_PARAM, unknownId, 0.5f)));
    // A value for an unknown id is neither pending nor a reason to mark the patch dirty.
    EXPECT_FALSE(ring.pendingValue(unknownId));
    EXPECT_FALSE(ring.pendingDirty());

    // Fills the ring until a push is refused.
    while (ring.push(msg(M::EDIT_PARAM, mixId, 0.25f)))
    {
    }
    // The refused 0.9 does not replace 0.25 as the pending value.
    EXPECT_FALSE(ring.push(msg(M::EDIT_PARAM, mixId, 0.9f)));
    EXPECT_EQ(ring.pendingValue(mixId), 0.25f);
    // The two pops together apply every record the ring accepted; if the refused push had been
    // counted, mix would still show as pending.
    pop(ring, int(MainToAudioRing::capacity) - 2);
    pop(ring, 1);
    EXPECT_FALSE(ring.pendingValue(mixId)) << "the dropped record was never counted";
}
} // namespace
