/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// The latency the plug-in reports through clap.latency: the oversampled path's delay,
// whatever Oversample says, with the output delayed to match while it is off, so that
// a switch by any road takes effect at once and asks the host for no restart.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "patch/patch.h"
#include "plugin_fixture.h"

namespace
{
using plenna::plugintest::PluginTest;
using quorvel::plenna::Patch;

/** Where an impulse comes out, and whether it comes out as one sample or spread by filtering. */
struct ImpulseResponse
{
    int delay{-1};
    bool spread{false};
};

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

    /**
     * An impulse through the plug-in: where it comes out at its largest, in samples after
     * it went in. With `settle`, a silent block first lets a setting that the next call
     * only receives take hold. Through pass-through filters the path without
     * oversampling is a pure delay; the half-band filters spread an impulse.
     */
    ImpulseResponse impulseResponse(bool settle = true)
    {
        if (settle)
            run(256);
        constexpr int at{16};
        std::vector<float> in(256), outL(256), outR(256);
        in[at] = 1.f;
        plenna::testhost::InputEvents none;
        plenna::testhost::OutputEvents out;
        plugin->process(in.data(), in.data(), outL.data(), outR.data(), 256, none, out);
        const auto peak = std::max_element(outL.begin(), outL.end(),
                                           [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        // What comes out before the impulse could is the tail of the call before.
        float elsewhere{0};
        for (auto it = outL.begin() + at; it != outL.end(); ++it)
            if (it != peak)
                elsewhere += std::fabs(*it);
        return {int(peak - outL.begin()) - at, elsewhere > 1e-3f};
    }

    const clap_id oversampleId{Patch{}.routingNode.oversample.meta.id};
};

TEST_F(LatencyTest, TheReportedLatencyIsTheMeasuredDelayWithOversampleOnAndOff)
{
    for (const bool oversample : {true, false})
    {
        SCOPED_TRACE(oversample ? "Oversample on" : "Oversample off");
        ASSERT_TRUE(plugin->loadState(passThrough(oversample)));
        activate();
        EXPECT_EQ(plugin->latency(), 4u);
        const auto response = impulseResponse();
        EXPECT_EQ(response.delay, 4);
        EXPECT_EQ(response.spread, oversample) << "the path the setting chooses";
        plugin->stopProcessing();
        plugin->deactivate();
    }
    EXPECT_EQ(host.restartRequests(), 0u);
    EXPECT_EQ(host.latencyChanges(), 0u);
}

TEST_F(LatencyTest, ASwitchWhileActiveByAnyRoadTakesEffectAtOnceAndAsksForNoRestart)
{
    struct Road
    {
        const char *what;
        std::function<void(bool)> setOversample;
        /**
         * The path, the filters and the output delay follow from the very next call. A
         * state load reaches the engine only in that call, and takes hold from the one after.
         */
        bool nextCall{true};
    } roads[] = {
        {"the host's process call, on its audio thread",
         [this](bool on)
         {
             plenna::testhost::InputEvents events;
             events.addParamValue(0, oversampleId, on ? 1.0 : 0.0);
             run(256, 1, &events);
         }},
        {"the host's flush",
         [this](bool on)
         {
             plenna::testhost::InputEvents events;
             events.addParamValue(0, oversampleId, on ? 1.0 : 0.0);
             plenna::testhost::OutputEvents out;
             plugin->flushParams(events, out);
         }},
        {"a state load on the main thread", [this](bool on) { ASSERT_TRUE(plugin->loadState(passThrough(on))); },
         false},
    };
    for (const auto &road : roads)
    {
        SCOPED_TRACE(road.what);
        plugin = make();
        ASSERT_TRUE(plugin->loadState(passThrough(false)));
        activate();
        for (const bool on : {true, false, true})
        {
            SCOPED_TRACE(on ? "switched on" : "switched off");
            road.setOversample(on);
            // What the plug-in asked its main thread for runs, as a host runs it.
            plugin->runMainThreadCallback();
            const auto response = impulseResponse(!road.nextCall);
            EXPECT_EQ(response.spread, on) << "the new path, without a restart";
            EXPECT_EQ(response.delay, 4);
            EXPECT_EQ(plugin->latency(), 4u);
        }
        EXPECT_EQ(host.restartRequests(), 0u);
        EXPECT_EQ(host.latencyChanges(), 0u);
        plugin->stopProcessing();
        plugin->deactivate();
    }
}
} // namespace
