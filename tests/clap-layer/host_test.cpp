/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The test host against the tiny plug-in built as a .clap module and loaded
// with dlopen, as a DAW loads it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "plenna/testhost/plugin-instance.h"
#include "plenna/testhost/plugin-library.h"
#include "tiny-plugin/tiny-plugin.h"

namespace
{
using namespace plenna::testhost;
namespace tiny = plenna::tinyplugin;

// Every test opens the tiny plug-in module afresh. Echo is off so that log lines are only recorded
// and not printed.
class ClapHost : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        host.setLogEcho(false);
        std::string error;
        library = PluginLibrary::open(TINY_PLUGIN_PATH, &error);
        ASSERT_TRUE(library) << error;
    }

    // EXPECT is used instead of ASSERT because googletest's ASSERT macros work only in functions
    // returning void. On failure this returns an empty pointer.
    std::unique_ptr<PluginInstance> make()
    {
        auto instance = PluginInstance::create(host, library->pluginFactory(), tiny::pluginId);
        EXPECT_TRUE(instance && instance->init());
        return instance;
    }

    TestHost host;
    std::unique_ptr<PluginLibrary> library;
};

TEST_F(ClapHost, LoadsTheEntryAndFactoryLikeADaw)
{
    const auto entry = library->entry();
    // The expected entry version is 1.2.6.
    EXPECT_EQ(entry->clap_version.major, 1u);
    EXPECT_EQ(entry->clap_version.minor, 2u);
    EXPECT_EQ(entry->clap_version.revision, 6u);
    auto factory = library->pluginFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->get_plugin_count(factory), 1u);
    const auto desc = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(desc, nullptr);
    EXPECT_STREQ(desc->id, tiny::pluginId);
    // Index 1 is one past the single descriptor, so the factory must answer nullptr rather than
    // fail.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
    EXPECT_EQ(library->factory("clap.plugin-factory-info-as-vst3/0"), nullptr);

    std::string error;
    // An id the factory does not know must fail and fill in an error message.
    EXPECT_FALSE(PluginInstance::create(host, factory, "org.plenna.test.other", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(PluginLibrary::open("/nonexistent/none.clap", &error));
    EXPECT_NE(error.find("dlopen"), std::string::npos);
}

TEST_F(ClapHost, ProcessesAudioWithSampleAccurateEventsInOddBlocks)
{
    auto plugin = make();
    // Activation allows from 1 to 333 frames per block; the loop uses 3, 7 and the maximum, 333.
    ASSERT_TRUE(plugin->activate(48000, 1, 333));
    ASSERT_TRUE(plugin->startProcessing());

    // The fixed seed keeps the inputs the same on every run.
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (uint32_t frames : {3u, 7u, 333u})
    {
        SCOPED_TRACE(frames);
        std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
        for (uint32_t i = 0; i < frames; ++i)
            inL[i] = uniform(generator), inR[i] = uniform(generator);
        InputEvents in;
        OutputEvents out;
        // The change point is 1, 3 and 166 for the three block sizes.
        const uint32_t change = frames / 2;
        in.addParamValue(change, tiny::gainId, 0.25);
        in.addParamValue(0, tiny::gainId, 2.0); // inserted before the later event
        ASSERT_EQ(plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), frames, in, out),
                  CLAP_PROCESS_CONTINUE);
        for (uint32_t i = 0; i < frames; ++i)
        {
            // For example, with 3 frames the change is at 1: frame 0 gets 2.0 and frames 1 and 2
            // get 0.25. Both gains are powers of two, so the products are exact.
            const float gain = i < change ? 2.0f : 0.25f;
            ASSERT_EQ(outL[i], inL[i] * gain) << i;
            ASSERT_EQ(outR[i], inR[i] * gain) << i;
        }
        // Each applied change is expected back as an output event, in time order: first the 2.0 at
        // 0, then the 0.25 at the change point.
        const auto echoes = out.events().ofType<clap_event_param_value>(CLAP_EVENT_PARAM_VALUE);
        ASSERT_EQ(echoes.size(), 2u);
        EXPECT_EQ(echoes[0].value, 2.0);
        EXPECT_EQ(echoes[1].header.time, change);
        EXPECT_EQ(echoes[1].value, 0.25);
    }

    // A host queue that is full refuses further events; nothing breaks.
    std::vector<float> buffer(4, 1.0f);
    InputEvents in;
    in.addParamValue(0, tiny::gainId, 1.0);
    OutputEvents full;
    // With a capacity of 0 the queue refuses every push, and process must still continue.
    full.setCapacity(0);
    // One buffer serves as both inputs and both outputs, so processing runs in place.
    EXPECT_EQ(plugin->process(buffer.data(), buffer.data(), buffer.data(), buffer.data(), 4, in, full),
              CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(full.events().size(), 0u);
}

TEST_F(ClapHost, ReadsParametersAndTexts)
{
    auto plugin = make();
    ASSERT_EQ(plugin->paramCount(), 2u);
    const auto info = plugin->paramInfo(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->id, tiny::gainId);
    EXPECT_STREQ(info->name, "Gain");
    EXPECT_STREQ(info->module, "Tiny");
    EXPECT_EQ(info->max_value, 2.0);
    // The cookie from get_info is passed back with the event that follows.
    EXPECT_NE(info->cookie, nullptr);

    InputEvents in;
    OutputEvents out;
    in.addParamValue(0, tiny::gainId, 0.5, info->cookie);
    plugin->flushParams(in, out);
    EXPECT_EQ(plugin->paramValue(tiny::gainId), 0.5);
    EXPECT_EQ(plugin->valueToText(tiny::gainId, 0.5), "0.500");
    // A buffer of 3 bytes holds two characters and the terminating NUL, so "0.500" is cut to "0.".
    EXPECT_EQ(plugin->valueToText(tiny::gainId, 0.5, 3), "0.");
    EXPECT_EQ(plugin->textToValue(tiny::gainId, "1.25"), 1.25);
    // Text that does not parse gives an empty result, as does an unknown id below.
    EXPECT_FALSE(plugin->textToValue(tiny::gainId, "loud"));
    EXPECT_FALSE(plugin->paramValue(12345));
}

TEST_F(ClapHost, StateSurvivesShortTransfersAndRefusesBrokenStreams)
{
    auto plugin = make();
    InputEvents in;
    OutputEvents out;
    in.addParamValue(0, tiny::gainId, 0.75);
    plugin->flushParams(in, out);

    const auto whole = plugin->saveState();
    ASSERT_TRUE(whole);
    // The saved state is the gain text followed by a NUL byte.
    EXPECT_EQ(*whole, MemoryIStream::textWithNul("gain=0.750000"));
    // Writing at most 3 bytes at a time must produce the same bytes as one write.
    EXPECT_EQ(plugin->saveState({.maxChunk = 3}), whole);
    // A stream that stalls or fails after 4 bytes must make the whole save fail.
    EXPECT_FALSE(plugin->saveState({.stallAfter = 4})) << "a stream that takes 0 bytes must end the save";
    EXPECT_FALSE(plugin->saveState({.failAfter = 4}));

    auto other = make();
    // Loading one byte per read must still restore the whole state.
    EXPECT_TRUE(other->loadState(*whole, {.maxChunk = 1}));
    EXPECT_EQ(other->paramValue(tiny::gainId), 0.75);
    // After the load, the host is expected to have seen exactly one rescan, of values.
    EXPECT_EQ(host.paramRescans(), std::vector<clap_param_rescan_flags>{CLAP_PARAM_RESCAN_VALUES});

    // The requested main-thread callback runs only when the test runs it.
    EXPECT_TRUE(other->runMainThreadCallback());
    // The first run finds a pending callback and answers true; the second has none left. The
    // callback is expected to issue a text rescan.
    EXPECT_FALSE(other->runMainThreadCallback());
    EXPECT_EQ(host.paramRescans().back(), static_cast<clap_param_rescan_flags>(CLAP_PARAM_RESCAN_TEXT));

    // An empty stream, a read failure and a refused gain must all fail without changing the loaded
    // 0.75.
    EXPECT_FALSE(other->loadState({}));
    EXPECT_FALSE(other->loadState(*whole, {.failAfter = 2}));
    EXPECT_FALSE(other->loadState(MemoryIStream::textWithNul("gain=9")));
    EXPECT_EQ(other->paramValue(tiny::gainId), 0.75);
}

TEST_F(ClapHost, RecordsTimersAndDescriptorsAndFiresThem)
{
    {
        auto plugin = make();
        // timers maps each id to its period, expected to be 20; fds maps each descriptor to its
        // flags.
        const auto timers = host.timers();
        ASSERT_EQ(timers.size(), 1u);
        EXPECT_EQ(timers.begin()->second, 20u);
        const auto fds = host.fds();
        ASSERT_EQ(fds.size(), 1u);
        EXPECT_EQ(fds.begin()->second, static_cast<clap_posix_fd_flags_t>(CLAP_POSIX_FD_READ));

        EXPECT_EQ(plugin->fireTimers(), 1u);
        // Firing must log the timer's own id exactly once, and the fd firing below must log the
        // descriptor and its flags.
        EXPECT_EQ(host.countLogLines("tiny: timer " + std::to_string(timers.begin()->first)), 1u);
        plugin->fireFd(fds.begin()->first, CLAP_POSIX_FD_READ);
        EXPECT_EQ(host.countLogLines("tiny: fd " + std::to_string(fds.begin()->first) + " flags 1"), 1u);
    }
    // Leaving the block destroys the instance, which must unregister every timer and descriptor.
    EXPECT_TRUE(host.timers().empty()) << "destroying the plug-in unregisters";
    EXPECT_TRUE(host.fds().empty());
}

TEST_F(ClapHost, WithheldExtensionsAreNotOffered)
{
    host.withhold(CLAP_EXT_TIMER_SUPPORT);
    host.withhold(CLAP_EXT_POSIX_FD_SUPPORT);
    auto plugin = make();
    EXPECT_TRUE(host.timers().empty());
    EXPECT_TRUE(host.fds().empty());
    // A withheld extension is answered with nullptr, while the others are still offered.
    EXPECT_EQ(host.clapHost()->get_extension(host.clapHost(), CLAP_EXT_TIMER_SUPPORT), nullptr);
    EXPECT_NE(host.clapHost()->get_extension(host.clapHost(), CLAP_EXT_PARAMS), nullptr);
}

} // namespace
