/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <thread>

#include "ovk/cpputils/ring_buffer.h"

namespace
{
struct Record
{
    uint64_t sequence;
    uint64_t check;
};

// A producer and a consumer hammer a small ring: every record that was accepted
// arrives once, in order and intact, and nothing else arrives.
TEST(SimpleRingBufferThreads, EveryAcceptedRecordArrivesOnceInOrder)
{
    constexpr uint64_t total = 200000;
    ovk::cpputils::SimpleRingBuffer<Record, 64> ring;
    std::atomic<bool> producerDone{false};
    uint64_t accepted = 0;

    std::thread producer([&] {
        for (uint64_t i = 0; i < total; ++i)
            if (ring.push({i, ~i}))
                ++accepted;
        producerDone.store(true, std::memory_order_release);
    });

    uint64_t received = 0, last = 0;
    bool first = true, intact = true, ordered = true;
    auto drain = [&] {
        while (auto r = ring.pop())
        {
            intact = intact && r->check == ~r->sequence;
            ordered = ordered && (first || r->sequence > last);
            first = false;
            last = r->sequence;
            ++received;
        }
    };
    while (!producerDone.load(std::memory_order_acquire))
        drain();
    producer.join();
    drain();

    EXPECT_TRUE(intact);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(received, accepted);
    EXPECT_GT(accepted, 0u);
}
} // namespace
