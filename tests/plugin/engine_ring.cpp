/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include "ovk/cpputils/ring_buffer.h"

namespace
{
struct Record
{
    uint32_t kind;
    float value;
};
using SmallRing = ovk::cpputils::SimpleRingBuffer<Record, 8>;

// An 8-slot ring takes only 7 records before push refuses, and pop hands them back oldest first,
// then reports nothing.
TEST(SimpleRingBuffer, FillsToCapacityMinusOneAndDrainsInOrder)
{
    SmallRing ring;
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_TRUE(ring.push({i, i * 0.5f}));
    for (uint32_t i = 0; i < 7; ++i)
    {
        auto r = ring.pop();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->kind, i);
        EXPECT_EQ(r->value, i * 0.5f);
    }
    EXPECT_FALSE(ring.pop());
    EXPECT_TRUE(ring.empty());
}

TEST(SimpleRingBuffer, FullRingDropsTheNewRecordAndKeepsTheOldOnes)
{
    SmallRing ring;
    for (uint32_t i = 0; i < 7; ++i)
        ring.push({i, 0.f});
    // A push onto the full ring returns false, and the seven held records come out unchanged with
    // 99 never among them.
    EXPECT_FALSE(ring.push({99, 0.f}));
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(ring.pop()->kind, i);
    EXPECT_FALSE(ring.pop());
}

TEST(SimpleRingBuffer, IndicesWrapWithoutLossOrRepeat)
{
    SmallRing ring;
    uint32_t next = 0, expected = 0;
    // Twenty rounds of five send 100 records through the 8-slot ring, so its indices wrap many
    // times; each round drains fully.
    for (int round = 0; round < 20; ++round)
    {
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(ring.push({next++, 0.f}));
        while (auto r = ring.pop())
            ASSERT_EQ(r->kind, expected++);
    }
    EXPECT_EQ(expected, next);
}
} // namespace
