/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "patch/patch.h"
#include "plugin_fixture.h"

namespace
{
using plenna::plugintest::PluginTest;
using quorvel::plenna::Patch;

using StateThreadsTest = PluginTest;

TEST_F(StateThreadsTest, SaveWhileProcessingGetsTheEngineAnswer)
{
    Patch live;
    live.routingNode.mix.value = 0.4f;
    std::snprintf(live.name, sizeof(live.name), "Live");
    ASSERT_TRUE(plugin->activate(48000, 1, 256));
    ASSERT_TRUE(plugin->startProcessing());
    ASSERT_TRUE(plugin->loadState(stateOf(live.toState())));

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> inL(64), inR(64), outL(64), outR(64);
        plenna::testhost::InputEvents in;
        plenna::testhost::OutputEvents out;
        while (!stop)
        {
            plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), 64, in, out);
            std::this_thread::yield();
        }
    });
    const auto saved = plugin->saveState();
    stop = true;
    audio.join();

    ASSERT_TRUE(saved);
    EXPECT_EQ(text(*saved), live.toState() + std::string(1, '\0'));
}
} // namespace
