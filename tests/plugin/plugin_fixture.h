/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plenna/testhost/plugin-instance.h"
#include "plenna/testhost/plugin-library.h"
#include "plenna/testhost/test-host.h"

namespace plenna::plugintest
{
/** The built Plenna.clap, loaded once per test program as a host loads it. */
inline testhost::PluginLibrary &library()
{
    static auto lib = [] {
        std::string error;
        auto l = testhost::PluginLibrary::open(PLENNA_CLAP_PATH, &error);
        if (!l)
            throw std::runtime_error("cannot load " PLENNA_CLAP_PATH ": " + error);
        return l;
    }();
    return *lib;
}

/** One initialised plug-in on a fresh test host (quiet log), not yet active. */
class PluginTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        host.setLogEcho(false);
        plugin = make();
    }

    std::unique_ptr<testhost::PluginInstance> make()
    {
        std::string error;
        auto p = testhost::PluginInstance::create(host, library().pluginFactory(),
                                                  "org.quorvel.plenna", &error);
        EXPECT_TRUE(p) << error;
        if (p)
        {
            EXPECT_TRUE(p->init());
        }
        return p;
    }

    /** What a host does after request_flush while the plug-in is inactive. */
    void flush()
    {
        testhost::InputEvents in;
        testhost::OutputEvents out;
        plugin->flushParams(in, out);
    }

    /** Runs `blocks` blocks of silence. */
    void run(uint32_t frames, int blocks = 1, const testhost::InputEvents *events = nullptr)
    {
        std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
        testhost::InputEvents none;
        testhost::OutputEvents out;
        for (int b = 0; b < blocks; ++b)
            plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), frames,
                            events && b == 0 ? *events : none, out);
    }

    static std::string text(const std::vector<uint8_t> &state)
    {
        return std::string(state.begin(), state.end());
    }

    static std::vector<uint8_t> stateOf(const std::string &text)
    {
        return testhost::MemoryIStream::textWithNul(text);
    }

    testhost::TestHost host;
    std::unique_ptr<testhost::PluginInstance> plugin;
};
} // namespace plenna::plugintest
