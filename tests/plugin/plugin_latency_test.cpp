/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// The delay Oversample adds, as the plug-in reports it through clap.latency: taken
// in activate, and a change while active asks the host for a restart.

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "patch/patch.h"
#include "plugin_fixture.h"

namespace
{
using plenna::plugintest::PluginTest;
using quorvel::plenna::Patch;

class LatencyTest : public PluginTest
{
  protected:
    /** The state of a patch of pass-through filters with Oversample `on`. */
    static std::vector<uint8_t> passThrough(bool oversample)
    {
        Patch p;
        p.routingNode.oversample.value = oversample ? 1.f : 0.f;
        for (auto &filter : p.filterNodes)
        {
            filter.filterModel = ovk::filtersplusplus::FilterModel::None;
            filter.filterConfig = {};
        }
        return stateOf(p.toState());
    }

    void activate()
    {
        ASSERT_TRUE(plugin->activate(48000, 1, 256));
        ASSERT_TRUE(plugin->startProcessing());
    }

    void restart()
    {
        plugin->stopProcessing();
        plugin->deactivate();
        activate();
    }

    /**
     * Where an impulse comes out at its largest, in samples after it went in. A silent
     * block first lets a new Oversample setting take hold, which it does from the call
     * after the one that brings it.
     */
    int measuredDelay()
    {
        run(256);
        constexpr int at{16};
        std::vector<float> in(256), outL(256), outR(256);
        in[at] = 1.f;
        plenna::testhost::InputEvents none;
        plenna::testhost::OutputEvents out;
        plugin->process(in.data(), in.data(), outL.data(), outR.data(), 256, none, out);
        const auto peak = std::max_element(outL.begin(), outL.end(),
                                           [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        return int(peak - outL.begin()) - at;
    }

    const clap_id oversampleId{Patch{}.routingNode.oversample.meta.id};
};

TEST_F(LatencyTest, ActivateTakesTheDelayOfTheOversampleSettingWhichAnImpulseShows)
{
    for (const bool oversample : {true, false})
    {
        SCOPED_TRACE(oversample ? "Oversample on" : "Oversample off");
        const auto changesBefore = host.latencyChanges();
        ASSERT_TRUE(plugin->loadState(passThrough(oversample)));
        activate();
        const auto latency = plugin->latency();
        ASSERT_TRUE(latency);
        EXPECT_EQ(*latency, oversample ? 4u : 0u);
        EXPECT_EQ(host.latencyChanges(), changesBefore + 1) << "told in activate, where it may change";
        EXPECT_EQ(measuredDelay(), int(*latency));
        plugin->stopProcessing();
        plugin->deactivate();
    }
    EXPECT_EQ(host.restartRequests(), 0u);
}

TEST_F(LatencyTest, ASwitchWhileActiveAsksForARestartAndTheLatencyChangesWithIt)
{
    ASSERT_TRUE(plugin->loadState(passThrough(false)));
    activate();
    ASSERT_EQ(plugin->latency(), 0u);

    // Switched by the host on its audio thread: the plug-in asks for its main thread,
    // where it asks for the restart.
    plenna::testhost::InputEvents on;
    on.addParamValue(0, oversampleId, 1.0);
    run(256, 4, &on);
    EXPECT_EQ(host.restartRequests(), 0u);
    ASSERT_TRUE(plugin->runMainThreadCallback());
    EXPECT_EQ(host.restartRequests(), 1u);
    plugin->runMainThreadCallback();
    EXPECT_EQ(host.restartRequests(), 1u) << "asked once";
    EXPECT_EQ(plugin->latency(), 0u) << "the value the last activate took";
    restart();
    EXPECT_EQ(plugin->latency(), 4u);
    EXPECT_EQ(measuredDelay(), 4);

    // Switched by the host's flush on its audio thread, the way a CLAP host sets values
    // while it does not process.
    plenna::testhost::InputEvents off;
    off.addParamValue(0, oversampleId, 0.0);
    plenna::testhost::OutputEvents out;
    plugin->flushParams(off, out);
    ASSERT_TRUE(plugin->runMainThreadCallback());
    EXPECT_EQ(host.restartRequests(), 2u);
    restart();
    EXPECT_EQ(plugin->latency(), 0u);
    EXPECT_EQ(measuredDelay(), 0);

    // Switched by a state load on the main thread: asked at once.
    ASSERT_TRUE(plugin->loadState(passThrough(true)));
    EXPECT_EQ(host.restartRequests(), 3u);
    restart();
    EXPECT_EQ(plugin->latency(), 4u);
    EXPECT_EQ(measuredDelay(), 4);

    // Switched off and back on before the host restarted: nothing left to restart for,
    // and the next switch asks again.
    ASSERT_TRUE(plugin->loadState(passThrough(false)));
    ASSERT_TRUE(plugin->loadState(passThrough(true)));
    EXPECT_EQ(host.restartRequests(), 4u);
    ASSERT_TRUE(plugin->loadState(passThrough(false)));
    EXPECT_EQ(host.restartRequests(), 5u);
}
} // namespace
