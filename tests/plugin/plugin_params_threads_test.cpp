/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The host's main thread reads parameter values and texts and saves the state while
// the audio thread automates every automatable parameter. Under ThreadSanitizer any
// unsynchronised access to a parameter value fails this test.
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <clap/clap.h>

#include "patch/patch.h"
#include "plugin_fixture.h"

namespace
{
using plenna::plugintest::PluginTest;
using plenna::testhost::InputEvents;
using plenna::testhost::OutputEvents;
using quorvel::plenna::Patch;

constexpr uint32_t frames{64};
/** The automation repeats every this many blocks. */
constexpr size_t phases{8};
constexpr int readRounds{12};

/** Where parameter `index` stands in block `block`: a sweep over its whole range. */
double automatedValue(const clap_param_info &info, size_t index, uint64_t block)
{
    const double t = static_cast<double>((block + index) % phases) / (phases - 1);
    const double v = info.min_value + t * (info.max_value - info.min_value);
    return (info.flags & CLAP_PARAM_IS_STEPPED) ? std::round(v) : v;
}

using ParamsThreadsTest = PluginTest;

TEST_F(ParamsThreadsTest, ValuesTextsAndStateReadWhileTheAudioThreadAutomates)
{
    std::vector<clap_param_info> infos;
    for (uint32_t i = 0; i < plugin->paramCount(); ++i)
        infos.push_back(*plugin->paramInfo(i));

    // Built up front: the audio thread only reads them. Every automatable parameter
    // gets one event per block, spread over the block.
    std::array<InputEvents, phases> automation;
    size_t automated{0};
    for (size_t b = 0; b < phases; ++b)
        for (size_t i = 0; i < infos.size(); ++i)
            if (infos[i].flags & CLAP_PARAM_IS_AUTOMATABLE)
            {
                automation[b].addParamValue(static_cast<uint32_t>(i % frames), infos[i].id,
                                            automatedValue(infos[i], i, b), infos[i].cookie);
                automated += b == 0;
            }
    ASSERT_GT(automated, 80u);

    ASSERT_TRUE(plugin->activate(48000, 1, frames));
    ASSERT_TRUE(plugin->startProcessing());

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> blocks{0};
    std::thread audio([&] {
        std::vector<float> inL(frames, 0.25f), inR(frames, -0.25f), outL(frames), outR(frames);
        OutputEvents out;
        out.reserve(256);
        for (uint64_t b = 0; !stop; ++b)
        {
            out.clear();
            plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), frames,
                            automation[b % phases], out);
            blocks = b + 1;
            std::this_thread::yield();
        }
    });
    while (blocks == 0)
        std::this_thread::yield();

    for (int round = 0; round < readRounds; ++round)
    {
        for (const auto &info : infos)
        {
            const auto v = plugin->paramValue(info.id);
            ASSERT_TRUE(v) << info.name;
            EXPECT_GE(*v, info.min_value) << info.name;
            EXPECT_LE(*v, info.max_value) << info.name;
            const auto text = plugin->valueToText(info.id, *v);
            ASSERT_TRUE(text) << info.name;
            EXPECT_FALSE(text->empty()) << info.name;
        }
        const auto saved = plugin->saveState();
        ASSERT_TRUE(saved) << round;
        auto reread = std::make_unique<Patch>();
        EXPECT_EQ(reread->fromState(text(*saved).c_str()),
                  ovk::plugininfra::patch_support::StateReadResult::Accepted)
            << round;
    }
    const auto blocksWhileReading = blocks.load();
    stop = true;
    audio.join();
    EXPECT_GT(blocksWhileReading, 1u);

    // With the automation over, the glides land on the last block's values.
    const auto last = blocks.load() - 1;
    run(frames, 4);
    for (size_t i = 0; i < infos.size(); ++i)
    {
        if (infos[i].flags & CLAP_PARAM_IS_AUTOMATABLE)
        {
            EXPECT_EQ(plugin->paramValue(infos[i].id),
                      static_cast<float>(automatedValue(infos[i], i, last)))
                << infos[i].name;
        }
    }
}
} // namespace
