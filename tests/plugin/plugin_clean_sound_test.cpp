/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */

// What comes out after the host restarts the sound: reset and a new activation start
// from silence and keep every value; an Oversample switch changes the path and the
// filters' rate at one point; a host that never starts processing again after an
// activation gets the sound of a fresh instance and a few log lines, not one a block.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "patch/patch.h"
#include "plugin_fixture.h"

namespace
{
using ovk::filtersplusplus::DriveMode;
using ovk::filtersplusplus::FilterModel;
using ovk::filtersplusplus::ModelConfig;
using ovk::filtersplusplus::Passband;
using plenna::plugintest::PluginTest;
using quorvel::plenna::Patch;

constexpr double rate{48000.0};
constexpr float pi{3.14159265358979f};

/** The state of filter 1 as given and filter 2 passing through, fully wet, no noise. */
std::string filterPatch(FilterModel model, ModelConfig config, float cutoffNote, float resonance, bool oversample)
{
    Patch p;
    p.filterNodes[0].filterModel = model;
    p.filterNodes[0].filterConfig = config;
    p.filterNodes[0].cutoff.value = cutoffNote;
    p.filterNodes[0].resonance.value = resonance;
    p.filterNodes[1].filterModel = FilterModel::None;
    p.filterNodes[1].filterConfig = {};
    p.routingNode.mode.value = 0.f;
    p.routingNode.mix.value = 1.f;
    p.routingNode.noisePower.value = 0.f;
    p.routingNode.oversample.value = oversample ? 1.f : 0.f;
    return p.toState();
}

/** A resonant K35 low-pass at 880 Hz: it rings long after its input stops. */
std::string ringingPatch(bool oversample)
{
    return filterPatch(FilterModel::K35, {Passband::LowPass, {}, DriveMode::K35Moderate}, 12.f, 0.95f, oversample);
}

/** A notch at 880 Hz, whose promise is a deep cut there; an octave off it cuts nothing much. */
std::string notchPatch(bool oversample)
{
    return filterPatch(FilterModel::CytomicSvf, {Passband::Notch}, 12.f, 0.5f, oversample);
}

class CleanSound : public PluginTest
{
  protected:
    /** One call with the same input on both channels; answers the left output. */
    std::vector<float> play(plenna::testhost::PluginInstance &p, const std::vector<float> &in,
                            const plenna::testhost::InputEvents *events = nullptr)
    {
        std::vector<float> outL(in.size()), outR(in.size());
        plenna::testhost::InputEvents none;
        plenna::testhost::OutputEvents out;
        p.process(in.data(), in.data(), outL.data(), outR.data(), static_cast<uint32_t>(in.size()),
                  events ? *events : none, out);
        return outL;
    }

    static std::vector<float> loud(size_t n)
    {
        std::vector<float> x(n);
        uint32_t seed{12345};
        for (auto &v : x)
        {
            seed = seed * 1664525u + 1013904223u;
            v = 0.5f * (static_cast<float>(seed >> 8) / 8388608.f - 1.f);
        }
        return x;
    }

    /** Two sines, 0.5 at `atCutoff` Hz and 0.25 two octaves above, going on from sample `from`. */
    static std::vector<float> twoTones(float atCutoff, size_t from, size_t n)
    {
        std::vector<float> x(n);
        for (size_t i = 0; i < n; ++i)
        {
            const float t = static_cast<float>((from + i) % 48000) / 48000.f;
            x[i] = 0.5f * std::sin(2.f * pi * atCutoff * t) + 0.25f * std::sin(2.f * pi * 4.f * atCutoff * t);
        }
        return x;
    }

    /** The amplitude of the `hz` component of `x` over a whole number of its periods. */
    static double amplitudeAt(const float *x, size_t n, double hz)
    {
        double re{0}, im{0};
        for (size_t i = 0; i < n; ++i)
        {
            const double phase = 2.0 * M_PI * hz * static_cast<double>(i) / rate;
            re += x[i] * std::cos(phase);
            im += x[i] * std::sin(phase);
        }
        return 2.0 * std::hypot(re, im) / static_cast<double>(n);
    }

    std::vector<double> allValues(plenna::testhost::PluginInstance &p)
    {
        std::vector<double> values;
        for (uint32_t i = 0; i < p.paramCount(); ++i)
            values.push_back(p.paramValue(p.paramInfo(i)->id).value_or(-1e9));
        return values;
    }

    const clap_id oversampleId{Patch{}.routingNode.oversample.meta.id};
};

TEST_F(CleanSound, ResetAndANewActivationStartFromSilenceAndKeepEveryValue)
{
    struct Case
    {
        const char *what;
        std::function<void(plenna::testhost::PluginInstance &)> restart;
    } cases[] = {
        {"reset", [](auto &p) { p.reset(); }},
        {"deactivate, then activate",
         [](auto &p)
         {
             p.stopProcessing();
             p.deactivate();
             ASSERT_TRUE(p.activate(rate, 1, 4096));
             ASSERT_TRUE(p.startProcessing());
         }},
    };
    for (const auto &c : cases)
        for (const bool oversample : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << c.what << (oversample ? ", Oversample on" : ", Oversample off"));
            plugin = make();
            ASSERT_TRUE(plugin->loadState(stateOf(ringingPatch(oversample))));
            ASSERT_TRUE(plugin->activate(rate, 1, 4096));
            ASSERT_TRUE(plugin->startProcessing());
            // Odd-sized calls, so that the restart falls inside a control block.
            for (int k = 0; k < 8; ++k)
                play(*plugin, loud(509));
            const auto valuesBefore = allValues(*plugin);
            const auto savedBefore = plugin->saveState();

            c.restart(*plugin);

            float loudest{0};
            for (int k = 0; k < 8; ++k)
                for (float y : play(*plugin, std::vector<float>(509)))
                    loudest = std::max(loudest, std::fabs(y));
            EXPECT_EQ(loudest, 0.f) << "silence in, silence out";
            EXPECT_EQ(allValues(*plugin), valuesBefore);
            EXPECT_EQ(plugin->saveState(), savedBefore);
            // And the filter still filters as it did.
            const auto after = play(*plugin, loud(4096));
            EXPECT_GT(*std::max_element(after.begin(), after.end()), 0.05f);
        }
}

TEST_F(CleanSound, AnOversampleSwitchChangesThePathAndTheFiltersRateTogether)
{
    constexpr uint32_t frames{4096};
    constexpr int calls{8};
    // After a switch the filters start from silence: their own ringing in is no fault.
    constexpr size_t settle{1024};

    struct Order
    {
        const char *what;
        bool startOn;
        /** Before call k; may add events to that call. Answers where a switch may take hold. */
        std::function<std::vector<size_t>(int, plenna::testhost::InputEvents &)> before;
    } orders[] = {
        {"an event inside a call, on and off again", false,
         [this](int k, plenna::testhost::InputEvents &events) -> std::vector<size_t>
         {
             if (k != 2 && k != 5)
                 return {};
             events.addParamValue(100, oversampleId, k == 2 ? 1.0 : 0.0);
             return {k * frames + 100, (k + 1) * frames};
         }},
        {"a flush between calls", false,
         [this](int k, plenna::testhost::InputEvents &) -> std::vector<size_t>
         {
             if (k != 3)
                 return {};
             plenna::testhost::InputEvents flushed;
             flushed.addParamValue(0, oversampleId, 1.0);
             plenna::testhost::OutputEvents out;
             plugin->flushParams(flushed, out);
             return {k * frames};
         }},
        {"activation with an Oversample-on patch", true,
         [](int, plenna::testhost::InputEvents &) { return std::vector<size_t>{}; }},
    };

    for (const auto &order : orders)
    {
        SCOPED_TRACE(order.what);
        plugin = make();
        ASSERT_TRUE(plugin->loadState(stateOf(notchPatch(order.startOn))));
        ASSERT_TRUE(plugin->activate(rate, 1, frames));
        ASSERT_TRUE(plugin->startProcessing());
        std::vector<size_t> switches{0};
        std::vector<float> out;
        for (int k = 0; k < calls; ++k)
        {
            plenna::testhost::InputEvents events;
            for (auto at : order.before(k, events))
                switches.push_back(at);
            const auto y = play(*plugin, twoTones(880.f, k * frames, frames), &events);
            out.insert(out.end(), y.begin(), y.end());
        }
        // The notch's promise, in every stretch that no switch's settling touches: a deep
        // cut at its cutoff, and a tone two octaves above passing. A notch designed for the
        // other rate sits an octave off and leaves most of the 880 Hz tone standing.
        // 1200 samples hold whole periods of both tones.
        constexpr size_t window{1200};
        size_t checked{0};
        for (size_t w = 0; w + window <= out.size(); w += window)
        {
            const bool settling = std::any_of(switches.begin(), switches.end(),
                                              [&](size_t s) { return w + window > s && w < s + settle; });
            if (settling)
                continue;
            ++checked;
            const double cut = 20.0 * std::log10(amplitudeAt(&out[w], window, 880.0) / 0.5 + 1e-12);
            const double passed = 20.0 * std::log10(amplitudeAt(&out[w], window, 3520.0) / 0.25 + 1e-12);
            EXPECT_LT(cut, -20.0) << "samples " << w << " to " << w + window;
            EXPECT_NEAR(passed, 0.0, 3.0) << "samples " << w << " to " << w + window;
        }
        EXPECT_GE(checked, 15u);
    }
}

TEST_F(CleanSound, AHostThatNeverStartsProcessingAgainGetsAFewLinesAndAFreshInstancesSound)
{
    // As a host does that deactivates while processing, activates again and, its own
    // processing flag still set, never calls start_processing.
    ASSERT_TRUE(plugin->loadState(stateOf(ringingPatch(false))));
    ASSERT_TRUE(plugin->activate(rate, 1, 256));
    ASSERT_TRUE(plugin->startProcessing());
    for (int k = 0; k < 20; ++k)
        play(*plugin, loud(256));
    plugin->deactivate();
    ASSERT_TRUE(plugin->activate(rate, 1, 256));

    auto fresh = make();
    ASSERT_TRUE(fresh->loadState(stateOf(ringingPatch(false))));
    ASSERT_TRUE(fresh->activate(rate, 1, 256));
    ASSERT_TRUE(fresh->startProcessing());

    const auto input = loud(256);
    int differingCalls{0};
    for (int k = 0; k < 2000; ++k)
        differingCalls += play(*plugin, input) != play(*fresh, input);
    EXPECT_EQ(differingCalls, 0);

    const auto lines = host.countLogLines("process called without start_processing");
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 12u) << "1st, 2nd, 4th ... of 2000";
    for (const auto &line : host.logLines())
    {
        if (line.find("without start_processing") != std::string::npos)
        {
            EXPECT_NE(line.find("] libs/clap-helpers/src/"), std::string::npos) << line;
        }
    }
}
} // namespace
