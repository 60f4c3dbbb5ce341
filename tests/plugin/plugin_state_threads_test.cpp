/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <atomic>
#include <chrono>
#include <set>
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

// Loads a patch named Live with mix 0.4 while processing, then saves while another thread runs
// 64-frame blocks; the saved text must be exactly that patch's text plus the NUL.
TEST_F(StateThreadsTest, SaveWhileProcessingGetsTheEngineAnswer)
{
    Patch live;
    live.routingNode.mix.value = 0.4f;
    std::snprintf(live.name, sizeof(live.name), "Live");
    ASSERT_TRUE(plugin->activate(48000, 1, 256));
    ASSERT_TRUE(plugin->startProcessing());
    ASSERT_TRUE(plugin->loadState(stateOf(live.toState())));

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // The audio thread calls process with no events until stop is set; blocks counts the finished
    // blocks so the save can wait for two.
    std::thread audio([&] {
        std::vector<float> inL(64), inR(64), outL(64), outR(64);
        plenna::testhost::InputEvents in;
        plenna::testhost::OutputEvents out;
        while (!stop)
        {
            plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), 64, in, out);
            ++blocks;
            std::this_thread::yield();
        }
    });
    // The save waits only 20 ms for the engine: on a loaded machine the audio thread
    // may not have run at all by then, which is not what this test is about.
    while (blocks < 2)
        std::this_thread::yield();
    const auto saved = plugin->saveState();
    stop = true;
    audio.join();

    ASSERT_TRUE(saved);
    EXPECT_EQ(text(*saved), live.toState() + std::string(1, '\0'));
}
TEST_F(StateThreadsTest, SavesThatGiveUpWaitingNeverReadANameOrModelBeingWritten)
{
    // An audio thread too slow for the save's wait: every save writes what it finds
    // while the engine may be applying the load queued just before.
    ASSERT_TRUE(plugin->activate(48000, 1, 64));
    ASSERT_TRUE(plugin->startProcessing());
    std::atomic<bool> stop{false};
    // Each 64-frame block is followed by a 23 ms sleep, so the engine often reaches a queued load
    // only after the save has stopped waiting.
    std::thread audio([&] {
        std::vector<float> inL(64), inR(64), outL(64), outR(64);
        plenna::testhost::InputEvents in;
        plenna::testhost::OutputEvents out;
        while (!stop)
        {
            plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), 64, in, out);
            std::this_thread::sleep_for(std::chrono::milliseconds(23));
        }
    });

    // names and settings gather every name and filter model/passband pair a save may show, a few
    // besides the loaded ones; a saved value outside them would be parts of two writes mixed
    // together.
    std::set<std::string> names{"Init"};
    std::set<std::pair<int, int>> settings{{32, 4}, {0, 0}};
    for (int i = 0; i < 40; ++i)
    {
        Patch p;
        // Odd and even loads differ in name prefix, a 200-letter run, filter model and passband,
        // so a copy taken half before and half after a change matches no entry.
        const std::string name = (i % 2 ? "Odd " : "Even ") + std::string(200, char('a' + i % 26));
        std::snprintf(p.name, sizeof(p.name), "%s", name.c_str());
        p.filterNodes[1].filterModel = i % 2 ? ovk::filtersplusplus::FilterModel::Comb
                                             : ovk::filtersplusplus::FilterModel::K35;
        p.filterNodes[1].filterConfig.pt = i % 2 ? ovk::filtersplusplus::Passband::Unsupported
                                                 : ovk::filtersplusplus::Passband::LowPass;
        names.insert(name);
        settings.insert({int(p.filterNodes[1].filterModel), int(p.filterNodes[1].filterConfig.pt)});
        ASSERT_TRUE(plugin->loadState(stateOf(p.toState())));

        const auto saved = plugin->saveState();
        ASSERT_TRUE(saved);
        Patch back;
        ASSERT_EQ(back.fromState(text(*saved).c_str()),
                  ovk::plugininfra::patch_support::StateReadResult::Accepted);
        // Every saved name and every filter node's model and passband must be one of those
        // collected.
        EXPECT_TRUE(names.count(back.name)) << back.name;
        for (const auto &node : back.filterNodes)
            EXPECT_TRUE(settings.count({int(node.filterModel), int(node.filterConfig.pt)}))
                << int(node.filterModel) << " " << int(node.filterConfig.pt);
    }
    stop = true;
    audio.join();
}
} // namespace
