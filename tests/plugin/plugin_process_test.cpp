/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "patch/patch.h"
#include "plugin_fixture.h"

namespace
{
using plenna::plugintest::PluginTest;
using quorvel::plenna::Patch;

class ProcessTest : public PluginTest
{
  protected:
    // A default Patch, used only to look up the parameter ids below.
    const Patch reference;
    const clap_id mixId{reference.routingNode.mix.meta.id};
    const clap_id cutoffId{reference.filterNodes[0].cutoff.meta.id};
};

TEST_F(ProcessTest, ProcessBeforeActivateIsRefused)
{
    // The output is pre-filled with 7, and without an activate the call must return
    // CLAP_PROCESS_ERROR.
    std::vector<float> in(32, 0.5f), out(32, 7.f);
    plenna::testhost::InputEvents events;
    plenna::testhost::OutputEvents outEvents;
    EXPECT_EQ(plugin->process(in.data(), in.data(), out.data(), out.data(), 32, events, outEvents),
              CLAP_PROCESS_ERROR);
}

TEST_F(ProcessTest, EventAtTheLastFrameIsApplied)
{
    // Block sizes run from a single frame upward; with 1 frame, the last frame is frame 0.
    for (uint32_t frames : {1u, 7u, 8u, 16u, 333u})
    {
        // A fresh plug-in per size keeps earlier values from carrying over.
        plugin = make();
        ASSERT_TRUE(plugin->activate(48000, 1, 512));
        ASSERT_TRUE(plugin->startProcessing());
        plenna::testhost::InputEvents events;
        events.addParamValue(frames - 1, mixId, 0.8);
        // The event lies in this one block at frames - 1, for example frame 332 of 333. A further
        // 256 frames run before the value is read.
        run(frames, 1, &events);
        run(256);
        EXPECT_EQ(plugin->paramValue(mixId), 0.8f) << frames << " frames";
    }
}

TEST_F(ProcessTest, ValuesFlushedWhileInactiveLandAtOnceAndActivateKeepsThem)
{
    plenna::testhost::InputEvents in;
    in.addParamValue(0, mixId, 0.35);
    in.addParamValue(0, cutoffId, 24.0);
    plenna::testhost::OutputEvents out;
    // Flushing while inactive sets both values at once, with no process call.
    plugin->flushParams(in, out);
    EXPECT_EQ(plugin->paramValue(mixId), 0.35f);
    EXPECT_EQ(plugin->paramValue(cutoffId), 24.0);

    ASSERT_TRUE(plugin->activate(44100, 1, 512));
    EXPECT_EQ(plugin->paramValue(mixId), 0.35f);
    ASSERT_TRUE(plugin->startProcessing());
    run(64, 4);
    EXPECT_EQ(plugin->paramValue(mixId), 0.35f);
    EXPECT_EQ(plugin->paramValue(cutoffId), 24.0);
}

TEST_F(ProcessTest, RescanRequestedByALoadIsDoneOnTheMainThread)
{
    ASSERT_TRUE(plugin->activate(48000, 1, 512));
    ASSERT_TRUE(plugin->startProcessing());
    Patch p;
    // A state is loaded while processing, and the rescans it leads to are counted from this point.
    ASSERT_TRUE(plugin->loadState(stateOf(p.toState())));
    const auto rescansAfterLoad = host.paramRescans().size();
    run(64);
    // The block lets the engine queue the rescan. The main-thread callback then performs exactly
    // one more, for values and texts.
    EXPECT_TRUE(plugin->runMainThreadCallback());
    const auto rescans = host.paramRescans();
    ASSERT_EQ(rescans.size(), rescansAfterLoad + 1);
    EXPECT_EQ(rescans.back(), CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
}
TEST_F(ProcessTest, IdentityPatchLoadedAsAStatePassesAudioBitExactly)
{
    Patch identity;
    // The first node gets no filter, and the whole patch is then expected to pass audio unchanged
    // apart from the delay.
    identity.filterNodes[0].filterModel = ovk::filtersplusplus::FilterModel::None;
    identity.filterNodes[0].filterConfig = {};
    ASSERT_TRUE(plugin->loadState(stateOf(identity.toState())));
    ASSERT_TRUE(plugin->activate(48000, 1, 512));
    ASSERT_TRUE(plugin->startProcessing());

    // Seeded noise in [-1, 1] goes on the left, and the right carries minus half of it.
    std::minstd_rand rng(11);
    std::vector<float> inL(4000), inR(4000), outL(4000), outR(4000);
    for (size_t i = 0; i < inL.size(); ++i)
    {
        inL[i] = static_cast<float>(rng()) / static_cast<float>(rng.max()) * 2.f - 1.f;
        inR[i] = -0.5f * inL[i];
    }
    plenna::testhost::InputEvents none;
    plenna::testhost::OutputEvents out;
    // Blocks are 333 frames: twelve full ones cover 3996 samples and a last block takes the
    // remaining 4.
    for (size_t i = 0; i < inL.size(); i += 333)
    {
        const auto n = static_cast<uint32_t>(std::min<size_t>(333, inL.size() - i));
        plugin->process(&inL[i], &inR[i], &outL[i], &outR[i], n, none, out);
    }
    // Bit for bit, as late as the latency the plug-in reports.
    const auto latency = plugin->latency();
    ASSERT_EQ(latency, 4u);
    const size_t late = *latency;
    // The first 4 output samples are silence, and from then on output sample i+4 equals input
    // sample i.
    for (size_t i = 0; i < late; ++i)
        EXPECT_TRUE(outL[i] == 0.f && outR[i] == 0.f) << "sample " << i;
    EXPECT_EQ(std::memcmp(&outL[late], inL.data(), (inL.size() - late) * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&outR[late], inR.data(), (inR.size() - late) * sizeof(float)), 0);
}
} // namespace
