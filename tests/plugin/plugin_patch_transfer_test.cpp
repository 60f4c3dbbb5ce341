/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <cstring>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plenna/testhost/plugin-instance.h"
#include "plenna/testhost/test-host.h"
#include "plugin-clap.h"
#include "presets/preset-manager.h"

namespace
{
using quorvel::plenna::Engine;
using quorvel::plenna::Patch;
using quorvel::plenna::presets::PresetManager;
using Msg = Engine::MainToAudioMsg;
namespace fpp = ovk::filtersplusplus;

// Pops records until the ring reports none left and keeps them in the order they were queued, so
// the ring is empty afterwards.
std::vector<Msg> drain(Engine::MainToAudioRing &ring)
{
    std::vector<Msg> got;
    while (auto m = ring.pop())
        got.push_back(*m);
    return got;
}

/** Every field a record does not use is zero. */
bool unusedFieldsAreZero(const Msg &m)
{
    // Only SET_PARAM_QUIET carries a value and only SET_FILTER_SETUP carries a filter model and
    // configuration; those two, plus the clean, loaded and rescan records, carry an id.
    const bool usesIdAndValue = m.kind == Msg::SET_PARAM_QUIET;
    const bool usesFilter = m.kind == Msg::SET_FILTER_SETUP;
    const bool usesId = usesIdAndValue || usesFilter || m.kind == Msg::MARK_CLEAN ||
                        m.kind == Msg::PATCH_LOADED || m.kind == Msg::RESCAN_PARAMS;
    // Every field a kind does not use must sit at its zeroed default, with None or Unsupported for
    // the filter fields. SET_PATCH_NAME must carry text and no other kind may.
    return (usesId || m.id == 0) && (usesIdAndValue || m.value == 0.f) &&
           ((m.kind == Msg::SET_PATCH_NAME) == (m.text != nullptr)) &&
           (usesFilter || (m.filterModel == ovk::filtersplusplus::FilterModel::None &&
                           m.filterConfig.pt == ovk::filtersplusplus::Passband::Unsupported &&
                           m.filterConfig.st == ovk::filtersplusplus::Slope::Unsupported &&
                           m.filterConfig.dt == ovk::filtersplusplus::DriveMode::Unsupported &&
                           m.filterConfig.mt == ovk::filtersplusplus::FilterSubModel::Unsupported));
}

// Each test gets a fresh ring built from a default Patch, a fresh name store and a patch at its
// defaults.
class PatchTransfer : public ::testing::Test
{
  protected:
    plenna::testhost::TestHost host;
    std::unique_ptr<Engine::MainToAudioRing> ring = std::make_unique<Engine::MainToAudioRing>(Patch{});
    std::unique_ptr<quorvel::plenna::NameStore> names = std::make_unique<quorvel::plenna::NameStore>();
    Patch patch;
};

TEST_F(PatchTransfer, QueuesTheWholeBurstInOrderAndAsksForAFlush)
{
    // Two values are moved off their defaults, the mix and the second filter's model, so the burst
    // can be seen to carry this patch rather than defaults.
    patch.routingNode.mix.value = 0.3f;
    patch.filterNodes[1].filterModel = ovk::filtersplusplus::FilterModel::Comb;
    // One transfer queues the whole burst and asks the host for one flush.
    PresetManager::sendEntirePatchToAudio(patch, *ring, *names, "Some Name", host.clapHost(), nullptr);
    EXPECT_EQ(host.flushRequests(), 1u);

    const auto got = drain(*ring);
    // There are 96 records: the name, the pause, one quiet set for each of the patch's 88
    // parameters (records 2 to 89), then six closing records from index 90.
    ASSERT_EQ(got.size(), 96u);
    EXPECT_EQ(got[0].kind, Msg::SET_PATCH_NAME);
    EXPECT_STREQ(got[0].text, "Some Name");
    EXPECT_EQ(got[1].kind, Msg::PAUSE_AUDIO);
    for (size_t i = 0; i < patch.params.size(); ++i)
    {
        // Parameters arrive in the order of patch.params, starting right after the pause.
        const auto &m = got[2 + i];
        EXPECT_EQ(m.kind, Msg::SET_PARAM_QUIET);
        EXPECT_EQ(m.id, patch.params[i]->meta.id);
        EXPECT_EQ(m.value, patch.params[i]->value);
    }
    // The set-ups change the sound as the values do, so the clean mark comes after both.
    const uint32_t tailKinds[]{Msg::SET_FILTER_SETUP, Msg::SET_FILTER_SETUP, Msg::RESUME_AUDIO,
                               Msg::MARK_CLEAN, Msg::PATCH_LOADED, Msg::RESCAN_PARAMS};
    // The two set-ups name filters 0 and 1, the resume carries no id, and the last three carry 1.
    const uint32_t tailIds[]{0, 1, 0, 1, 1, 1};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(got[90 + i].kind, tailKinds[i]) << i;
        EXPECT_EQ(got[90 + i].id, tailIds[i]) << i;
    }
    // The first set-up carries filter 0 as it stands in the patch, and the second carries the Comb
    // model set above.
    EXPECT_EQ(got[90].filterModel, patch.filterNodes[0].filterModel);
    EXPECT_EQ(got[90].filterConfig.pt, patch.filterNodes[0].filterConfig.pt);
    EXPECT_EQ(got[91].filterModel, ovk::filtersplusplus::FilterModel::Comb);
    // Every record, the name and pause included, must also leave its unused fields zeroed.
    for (const auto &m : got)
        EXPECT_TRUE(unusedFieldsAreZero(m)) << "kind " << m.kind;
}

TEST_F(PatchTransfer, NameIsCutAndKeptUntilTheEngineHandsItBack)
{
    // The name is 300 characters long and is stored cut to its first 255.
    const std::string longName(300, 'n');
    ASSERT_TRUE(PresetManager::sendEntirePatchToAudio(patch, *ring, *names, longName.c_str(),
                                                      host.clapHost(), nullptr));
    // The pointer into the name store is kept so its slot can be watched across later transfers.
    const char *first = drain(*ring)[0].text;
    EXPECT_EQ(std::string(first), longName.substr(0, 255));

    // The engine (absent here) hands nothing back: every slot stays as it was written.
    std::vector<const char *> texts{first};
    // Each remaining slot is filled with a name made of its index. Nothing is handed back in
    // between, so each transfer takes a different slot.
    for (size_t i = 1; i < quorvel::plenna::NameStore::slotCount; ++i)
    {
        ASSERT_TRUE(PresetManager::sendEntirePatchToAudio(
            patch, *ring, *names, std::to_string(i).c_str(), host.clapHost(), nullptr));
        texts.push_back(drain(*ring)[0].text);
    }
    // No later name overwrote an earlier one, and the first slot still holds the cut name.
    for (size_t i = 1; i < texts.size(); ++i)
        ASSERT_EQ(std::string(texts[i]), std::to_string(i));
    EXPECT_EQ(std::string(first), longName.substr(0, 255));

    // With every slot held, a transfer is refused whole.
    EXPECT_FALSE(PresetManager::sendEntirePatchToAudio(patch, *ring, *names, "refused",
                                                       host.clapHost(), nullptr));
    // A refused transfer queues nothing, not even the name or the pause.
    EXPECT_TRUE(ring->empty());
    // The slots are handed back so the next transfer can take one.
    names->handBack();
    ASSERT_TRUE(PresetManager::sendEntirePatchToAudio(patch, *ring, *names, "reused",
                                                      host.clapHost(), nullptr));
    // The first slot is taken again: the pointer is the same and it now holds the new name.
    EXPECT_EQ(drain(*ring)[0].text, first);
    EXPECT_STREQ(first, "reused");
}

TEST_F(PatchTransfer, WithoutAHostNothingIsSentAndWithoutParamsNoFlushIsAsked)
{
    // With no host at all, the transfer queues nothing.
    PresetManager::sendEntirePatchToAudio(patch, *ring, *names, "x", nullptr, nullptr);
    EXPECT_TRUE(ring->empty());

    // Without the host's params extension, the full burst of 96 is still queued but no flush is
    // requested.
    host.withhold(CLAP_EXT_PARAMS);
    PresetManager::sendEntirePatchToAudio(patch, *ring, *names, "x", host.clapHost(), nullptr);
    EXPECT_EQ(drain(*ring).size(), 96u);
    EXPECT_EQ(host.flushRequests(), 0u);
}

// The user changes a filter's model and configuration in the editor, then loads a
// patch: the patch is clean again, for the host's save and for the editor, whichever
// way it came and whether or not the engine has applied it yet.
struct LoadCase
{
    const char *name;
    // Whether the instance is activated before the test runs.
    bool active;
    // Whether the patch arrives as host state rather than through sendEntirePatchToAudio.
    bool fromHostState;
};
class LoadAfterModelChange : public ::testing::TestWithParam<LoadCase>
{
  protected:
    // Queues an EDITOR_ATTACHED record with id 1 ahead of everything else. The PATCH_DIRTY reports
    // read back by lastDirtyToEditor are checked against that.
    void SetUp() override
    {
        ASSERT_TRUE(instance.init());
        if (GetParam().active)
        {
            ASSERT_TRUE(instance.activate(48000, 1, 256));
        }
        Msg attach{};
        attach.kind = Msg::EDITOR_ATTACHED;
        attach.id = 1;
        engine().mainToAudio.push(attach);
    }

    // This is the engine behind the CLAP instance. The tests push into its rings directly, as the
    // editor would.
    Engine &engine() { return *plenna->engine; }

    /** The engine runs, as on the host's flush. */
    void flush()
    {
        plenna::testhost::InputEvents in;
        plenna::testhost::OutputEvents out;
        instance.flushParams(in, out);
    }

    /** The dirty mark a save now writes. */
    bool savedDirty()
    {
        // copyForSave fills a separate Patch, whose dirty mark is what a host save would store.
        auto saved = std::make_unique<Patch>();
        engine().copyForSave(*saved);
        return saved->dirty;
    }

    /** The last PATCH_DIRTY the editor was sent, or -1. */
    int lastDirtyToEditor()
    {
        // Drains the whole audio-to-UI ring, so each call sees only what arrived since the last
        // call. Other message kinds are discarded.
        int last = -1;
        while (auto m = engine().audioToUi.pop())
            if (m->kind == Engine::AudioToUIMsg::PATCH_DIRTY)
                last = int(m->id);
        return last;
    }

    void sendSetup(uint32_t filter, fpp::FilterModel model, fpp::ModelConfig config)
    {
        // Queues a set-up change as the editor does, and fails the test if the ring refuses it.
        Msg m{};
        m.kind = Msg::SET_FILTER_SETUP;
        m.id = filter;
        m.filterModel = model;
        m.filterConfig = config;
        ASSERT_TRUE(engine().mainToAudio.push(m));
    }

    plenna::testhost::TestHost host;
    // The plug-in object is built directly so the test can reach its engine. The instance drives
    // it through its CLAP plugin.
    quorvel::plenna::clapimpl::Plenna *plenna{new quorvel::plenna::clapimpl::Plenna(host.clapHost())};
    plenna::testhost::PluginInstance instance{host, plenna->clapPlugin()};
};

// Four cases cover preset or host state, each with the instance inactive or active. The case name
// becomes the test name.
INSTANTIATE_TEST_SUITE_P(Loads, LoadAfterModelChange,
                         ::testing::Values(LoadCase{"PresetWhileInactive", false, false},
                                           LoadCase{"PresetWhileActive", true, false},
                                           LoadCase{"HostStateWhileInactive", false, true},
                                           LoadCase{"HostStateWhileActive", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(LoadAfterModelChange, LeavesThePatchClean)
{
    // Two set-up changes, the second differing only in slope, must leave the patch dirty once the
    // engine runs.
    sendSetup(0, fpp::FilterModel::DiodeLadder, {fpp::Passband::LowPass, fpp::Slope::Slope12});
    sendSetup(0, fpp::FilterModel::DiodeLadder, {fpp::Passband::LowPass, fpp::Slope::Slope18});
    flush();
    ASSERT_TRUE(engine().patch.dirty);
    ASSERT_TRUE(savedDirty());
    // The editor was last told that the patch is dirty (1).
    ASSERT_EQ(lastDirtyToEditor(), 1);

    Patch loaded;
    std::strcpy(loaded.name, "K35 LPF");
    loaded.filterNodes[0].filterModel = fpp::FilterModel::K35;
    // The loaded patch uses K35 low-pass with the default slope and moderate drive, unlike the
    // set-up sent above.
    loaded.filterNodes[0].filterConfig = {fpp::Passband::LowPass, {}, fpp::DriveMode::K35Moderate};
    if (GetParam().fromHostState)
    {
        const auto text = loaded.toState();
        ASSERT_TRUE(instance.loadState(std::vector<uint8_t>(text.begin(), text.end() + 1)));
    }
    else
    {
        // The preset path queues the whole burst into the engine's own ring and name store.
        ASSERT_TRUE(PresetManager::sendEntirePatchToAudio(loaded, engine().mainToAudio, engine().names,
                                                          loaded.name, host.clapHost(), nullptr));
    }
    // Either path must clear the save-time dirty mark at once, before any engine run.
    EXPECT_FALSE(savedDirty()) << "saved before the engine ran";

    // After the engine runs, the loaded model is in place, and both the engine's mark and the
    // editor's last report say clean (0).
    flush();
    EXPECT_EQ(engine().patch.filterNodes[0].filterModel, fpp::FilterModel::K35);
    EXPECT_FALSE(engine().patch.dirty);
    EXPECT_FALSE(savedDirty());
    EXPECT_EQ(lastDirtyToEditor(), 0);
}
} // namespace

namespace
{
// A host that neither processes nor flushes while its transport is stopped: an editor
// edit and a state load then wait in the ring together, and land in one call.
TEST(LoadBehindAnEdit, AfterTheFirstCallTheHostsCopyOfEveryValueIsWhatThePluginReads)
{
    plenna::testhost::TestHost host;
    // Keeps the test host's log out of the test output.
    host.setLogEcho(false);
    auto *plenna = new quorvel::plenna::clapimpl::Plenna(host.clapHost());
    plenna::testhost::PluginInstance instance{host, plenna->clapPlugin()};
    ASSERT_TRUE(instance.init());
    ASSERT_TRUE(instance.activate(48000, 1, 256));
    ASSERT_TRUE(instance.startProcessing());
    auto &engine = *plenna->engine;

    // The host's copy: what it reads at first, then every value the plug-in reports.
    std::map<clap_id, double> hostCopy;
    for (uint32_t i = 0; i < instance.paramCount(); ++i)
    {
        const auto id = instance.paramInfo(i)->id;
        // The host's copy is seeded with every parameter's value before anything is queued.
        hostCopy[id] = *instance.paramValue(id);
    }

    const Patch defaults;
    const auto cutoff = defaults.filterNodes[0].cutoff.meta.id;
    const auto mix = defaults.routingNode.mix.meta.id;
    // Two gestured edits, cutoff to 30 and mix to 0.2, are queued ahead of the load with no flush
    // or process in between.
    for (const auto &[kind, id, value] : {std::tuple{Msg::GESTURE_BEGIN, cutoff, 0.f}, {Msg::EDIT_PARAM, cutoff, 30.f},
                                          {Msg::GESTURE_END, cutoff, 0.f}, {Msg::GESTURE_BEGIN, mix, 0.f},
                                          {Msg::EDIT_PARAM, mix, 0.2f}, {Msg::GESTURE_END, mix, 0.f}})
    {
        Msg m{};
        m.kind = kind;
        m.id = id;
        m.value = value;
        ASSERT_TRUE(engine.mainToAudio.push(m));
    }
    Patch loaded;
    // The load gives both edited parameters other values, so the one applied last shows.
    loaded.filterNodes[0].cutoff.value = -12.f;
    loaded.routingNode.mix.value = 0.9f;
    const auto text = loaded.toState();
    ASSERT_TRUE(instance.loadState(std::vector<uint8_t>(text.begin(), text.end() + 1)));

    std::vector<float> silence(256), outL(256), outR(256);
    plenna::testhost::InputEvents none;
    plenna::testhost::OutputEvents out;
    // A single process call handles the queued edits and the load together. The value events it
    // emits update the host's copy.
    instance.process(silence.data(), silence.data(), outL.data(), outR.data(), 256, none, out);
    for (const auto &e : out.events().ofType<clap_event_param_value_t>(CLAP_EVENT_PARAM_VALUE))
        hostCopy[e.param_id] = e.value;

    // Each host entry must equal what the plug-in reports, and for both edited parameters the
    // load's values win over the edits.
    for (const auto &[id, value] : hostCopy)
        EXPECT_EQ(value, *instance.paramValue(id)) << "parameter " << id;
    EXPECT_EQ(hostCopy[cutoff], -12.0);
    EXPECT_FLOAT_EQ(hostCopy[mix], 0.9f);
}
} // namespace
