/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// A state loaded while the plug-in is active is what the host reads and saves from
// the moment the load returns, whether or not the host runs the audio.
#include <string>

#include <gtest/gtest.h>

#include "every_value_patch.h"
#include "patch/patch.h"
#include "plugin_fixture.h"

namespace
{
using plenna::plugintest::PluginTest;
using quorvel::plenna::Patch;

constexpr clap_id cutoff1Id{500};

class LoadWhileActive : public PluginTest
{
  protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        loadedText = plenna::plugintest::everyValuePatchText("Loaded");
        ASSERT_EQ(expected.fromState(loadedText.c_str()),
                  ovk::plugininfra::patch_support::StateReadResult::Accepted);
        ASSERT_TRUE(plugin->activate(48000, 1, 256));
    }

    /** Every parameter's value as the host reads it equals the loaded patch's, to the bit. */
    void expectLoadedValues(clap_id except = CLAP_INVALID_ID)
    {
        for (const auto *p : expected.params)
        {
            if (p->meta.id == except)
                continue;
            EXPECT_EQ(plugin->paramValue(p->meta.id), double(p->value.load())) << p->meta.name;
        }
    }

    std::string loadedText;
    Patch expected;
};

TEST_F(LoadWhileActive, ProcessingHostReadsTheLoadedValuesBeforeTheNextBlock)
{
    ASSERT_TRUE(plugin->startProcessing());
    run(256);
    ASSERT_TRUE(plugin->loadState(stateOf(loadedText)));
    expectLoadedValues();
}

TEST_F(LoadWhileActive, HostThatNeverProcessesReadsAndSavesTheLoadedPatch)
{
    ASSERT_TRUE(plugin->loadState(stateOf(loadedText)));
    expectLoadedValues();
    const auto saved = plugin->saveState();
    ASSERT_TRUE(saved);
    EXPECT_EQ(text(*saved), loadedText + std::string(1, '\0'));
    // Saving again, the engine still not run, changes nothing either.
    const auto again = plugin->saveState();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *saved);
}

TEST_F(LoadWhileActive, AHostValueInTheBlockWhereTheLoadLandsWins)
{
    ASSERT_TRUE(plugin->startProcessing());
    ASSERT_TRUE(plugin->loadState(stateOf(loadedText)));
    plenna::testhost::InputEvents events;
    events.addParamValue(0, cutoff1Id, -12.5);
    run(256, 1, &events);
    // The host's glide lands within a few blocks.
    run(256, 4);
    EXPECT_EQ(plugin->paramValue(cutoff1Id), -12.5);
    expectLoadedValues(cutoff1Id);
}

TEST_F(LoadWhileActive, TheHostIsToldToRereadOnceTheValuesHaveLanded)
{
    ASSERT_TRUE(plugin->startProcessing());
    const auto rescansBefore = host.paramRescans().size();
    ASSERT_TRUE(plugin->loadState(stateOf(loadedText)));
    plugin->runMainThreadCallback();
    EXPECT_EQ(host.paramRescans().size(), rescansBefore);

    run(256);
    EXPECT_TRUE(plugin->runMainThreadCallback());
    ASSERT_GT(host.paramRescans().size(), rescansBefore);
    EXPECT_TRUE(host.paramRescans().back() & CLAP_PARAM_RESCAN_VALUES);
    expectLoadedValues();
}
} // namespace

namespace
{
constexpr clap_id mixId{2};
constexpr clap_id modeId{3};

/** Active and processing as far as the host says, but it calls no process: qtractor with its transport stopped. */
class FlushWhileIdle : public PluginTest
{
  protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ASSERT_TRUE(plugin->activate(48000, 1, 256));
        ASSERT_TRUE(plugin->startProcessing());
    }

    void flushValues(std::initializer_list<std::pair<clap_id, double>> values)
    {
        plenna::testhost::InputEvents in;
        for (auto [id, v] : values)
            in.addParamValue(0, id, v);
        plenna::testhost::OutputEvents out;
        plugin->flushParams(in, out);
    }

    /** The value `id` has in a fresh instance that loaded `state`. */
    double valueAfterReload(const std::vector<uint8_t> &state, clap_id id)
    {
        auto fresh = make();
        EXPECT_TRUE(fresh->loadState(state));
        return fresh->paramValue(id).value_or(-1000.0);
    }
};

TEST_F(FlushWhileIdle, FlushedValuesAreReadAndSavedAtOnce)
{
    // A value that glides (Mix) and one that steps (Mode).
    const struct
    {
        clap_id id;
        double value;
    } cases[] = {{mixId, 0.3125}, {modeId, 2.0}};
    for (const auto &c : cases)
        flushValues({{c.id, c.value}});
    for (const auto &c : cases)
        EXPECT_EQ(plugin->paramValue(c.id), c.value) << c.id;

    const auto saved = plugin->saveState();
    ASSERT_TRUE(saved);
    for (const auto &c : cases)
        EXPECT_EQ(valueAfterReload(*saved, c.id), c.value) << c.id;
}

TEST_F(FlushWhileIdle, AHostValueFlushedAfterAStateLoadWins)
{
    const auto loadedText = plenna::plugintest::everyValuePatchText("Loaded");
    Patch expected;
    ASSERT_EQ(expected.fromState(loadedText.c_str()),
              ovk::plugininfra::patch_support::StateReadResult::Accepted);
    ASSERT_TRUE(plugin->loadState(stateOf(loadedText)));
    flushValues({{cutoff1Id, 33.0}});

    EXPECT_EQ(plugin->paramValue(cutoff1Id), 33.0);
    const auto saved = plugin->saveState();
    ASSERT_TRUE(saved);
    auto fresh = make();
    ASSERT_TRUE(fresh->loadState(*saved));
    for (const auto *p : expected.params)
    {
        const double want = p->meta.id == cutoff1Id ? 33.0 : double(p->value.load());
        EXPECT_EQ(plugin->paramValue(p->meta.id), want) << p->meta.name;
        EXPECT_EQ(fresh->paramValue(p->meta.id), want) << p->meta.name;
    }
}
} // namespace
