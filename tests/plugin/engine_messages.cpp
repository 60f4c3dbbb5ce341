/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine_test_support.h"

namespace
{
using quorvel::plenna::Engine;
using quorvel::plenna::test::EngineRig;
using M = Engine::MainToAudioMsg;
using U = Engine::AudioToUIMsg;
namespace fpp = ovk::filtersplusplus;

// A full refresh is 93 messages; the refresh test finds FILTER_SETUP at index 88, PATCH_NAME at 90
// and SAMPLE_RATE_CHANGED at 92.
constexpr size_t fullRefreshSize = 88 + 2 + 3;

// Counts the messages of one kind.
size_t countKind(const std::vector<U> &msgs, uint32_t kind)
{
    size_t n = 0;
    for (const auto &m : msgs)
        n += m.kind == kind;
    return n;
}

struct EditCase
{
    uint32_t id;
    float value;
    // Whether the edit moves over control blocks rather than landing at once.
    bool glides;
};
class EditorEdit : public ::testing::TestWithParam<EditCase>
{
};
// Cutoff glides; a step-LFO rate, an INT parameter and Oversample land at once.
INSTANTIATE_TEST_SUITE_P(Params, EditorEdit,
                         ::testing::Values(EditCase{500, 20.f, true}, EditCase{5000, 4.f, false},
                                           EditCase{3, 2.f, false}, EditCase{1009, 1.f, false}));

TEST_P(EditorEdit, FloatParametersGlideOverTwentyControlBlocks)
{
    const auto &c = GetParam();
    EngineRig rig;
    auto &p = rig.param(c.id);
    const float start = p.value;
    rig.push(M::GESTURE_BEGIN, c.id);
    rig.push(M::EDIT_PARAM, c.id, c.value);
    rig.push(M::GESTURE_END, c.id);
    // One control block applies the queued gesture and edit.
    rig.engine->processControl(nullptr);
    if (!c.glides)
    {
        EXPECT_EQ(p.value, c.value);
        return;
    }
    // The first block covers a twentieth of the distance; for example, from 0 toward 20 it reaches
    // 1.
    EXPECT_NEAR(p.value, start + (c.value - start) / 20.f, 1e-4f);
    for (int b = 1; b < 20; ++b)
    {
        // The host and a save read the edit's value while the sound glides to it.
        EXPECT_EQ(rig.engine->valueSeenByMain(p), c.value) << b;
        rig.engine->processControl(nullptr);
    }
    // After twenty blocks the value sits exactly on the target.
    EXPECT_EQ(p.value, c.value);
    EXPECT_EQ(rig.engine->valueSeenByMain(p), c.value);
}

TEST(EngineMessages, SecondGlideLandsTheFirstAtOnce)
{
    EngineRig rig;
    rig.push(M::EDIT_PARAM, 500, 10.f);
    rig.push(M::EDIT_PARAM, 600, 10.f);
    // Two glides arrive in one block: the second makes the first land at once, and 600 moves a
    // twentieth of the way toward 10, to 0.5, which also shows it started at 0.
    rig.engine->processControl(nullptr);
    EXPECT_EQ(rig.param(500).value, 10.f);
    EXPECT_NEAR(rig.param(600).value, 0.5f, 1e-5f);
}

TEST(EngineMessages, EditReportsToTheHostAndMarksTheCleanPatchDirtyOnce)
{
    EngineRig rig;
    rig.attachEditor();
    std::vector<float> buf(8, 0.f);
    rig.drainUI();
    rig.push(M::GESTURE_BEGIN, 501);
    rig.push(M::EDIT_PARAM, 501, 0.5f);
    rig.push(M::EDIT_PARAM, 501, 0.6f);
    rig.push(M::GESTURE_END, 501);
    rig.process(buf.data(), buf.data(), buf.data(), buf.data(), 8);

    std::vector<uint16_t> types;
    // Each entry is raw event bytes, read through the CLAP header to get its type.
    for (auto &bytes : rig.outEvents)
        types.push_back(reinterpret_cast<const clap_event_header_t *>(bytes.data())->type);
    // Both edits reach the host as separate value events between the begin and end events.
    EXPECT_EQ(types, (std::vector<uint16_t>{CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE,
                                            CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_GESTURE_END}));
    auto *pv = reinterpret_cast<const clap_event_param_value_t *>(rig.outEvents[1].data());
    // The value event carries the parameter's address as its cookie and the first edit, 0.5.
    EXPECT_EQ(pv->header.size, 56u);
    EXPECT_EQ(pv->param_id, 501u);
    EXPECT_EQ(pv->cookie, &rig.param(501));
    EXPECT_EQ(pv->value, 0.5);
    EXPECT_EQ(rig.outEvents[0].size(), 20u);

    auto ui = rig.drainUI();
    // Two edits in one gesture mark the clean patch dirty only once.
    EXPECT_EQ(countKind(ui, U::PATCH_DIRTY), 1u);
    EXPECT_TRUE(rig.engine->patch.dirty);
    // A matched begin and end bring the gesture count back to 0.
    EXPECT_EQ(rig.engine->gestureCount, 0);
}

// A filter's model or configuration chosen in the editor changes the sound as a knob
// does: the patch is modified since its load, for the editor and for a save.
struct SetupEditCase
{
    const char *name;
    uint32_t filter;
    fpp::FilterModel model;
    fpp::ModelConfig config;
};
class SetupEdit : public ::testing::TestWithParam<SetupEditCase>
{
};
// A fresh engine: filter 1 is Fast SVF low-pass, filter 2 None.
INSTANTIATE_TEST_SUITE_P(
    Changes, SetupEdit,
    ::testing::Values(SetupEditCase{"Model", 0, fpp::FilterModel::DiodeLadder,
                                    {fpp::Passband::LowPass, fpp::Slope::Slope12}},
                      SetupEditCase{"Configuration", 0, fpp::FilterModel::CytomicSvf,
                                    {fpp::Passband::HighPass}},
                      SetupEditCase{"SecondFilter", 1, fpp::FilterModel::K35,
                                    {fpp::Passband::LowPass, {}, fpp::DriveMode::K35Mild}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(SetupEdit, MarksTheCleanPatchDirtyOnceAndASaveCarriesTheMark)
{
    const auto &c = GetParam();
    EngineRig rig;
    rig.attachEditor();
    rig.drainUI();
    ASSERT_FALSE(rig.engine->patch.dirty);
    M m{};
    m.kind = M::SET_FILTER_SETUP;
    m.id = c.filter;
    m.filterModel = c.model;
    m.filterConfig = c.config;
    rig.push(m);

    auto saved = std::make_unique<quorvel::plenna::Patch>();
    // A save made before the engine has run already carries the dirty mark, because the queued
    // setup still counts as pending.
    rig.engine->copyForSave(*saved);
    EXPECT_TRUE(saved->dirty) << "a save before the engine has run";

    rig.engine->processUIQueue(nullptr);
    EXPECT_TRUE(rig.engine->patch.dirty);
    const auto ui = rig.drainUI();
    // Applying the setup sends exactly one message, PATCH_DIRTY with id 1.
    ASSERT_EQ(ui.size(), 1u);
    EXPECT_EQ(ui[0].kind, U::PATCH_DIRTY);
    EXPECT_EQ(ui[0].id, 1u);
    saved = std::make_unique<quorvel::plenna::Patch>();
    rig.engine->copyForSave(*saved);
    EXPECT_TRUE(saved->dirty);
    EXPECT_EQ(saved->filterNodes[c.filter].filterModel, c.model);
    EXPECT_EQ(saved->filterNodes[c.filter].filterConfig, c.config);

    // The same setup sent again changes nothing the editor is told.
    rig.push(m);
    rig.engine->processUIQueue(nullptr);
    EXPECT_TRUE(rig.drainUI().empty()) << "a dirty patch is not announced again";
}

TEST(EngineMessages, UnmatchedGestureEndDrivesTheCountBelowZero)
{
    EngineRig rig;
    rig.push(M::GESTURE_END, 501);
    rig.push(M::GESTURE_BEGIN, 1009); // not automatable: no change
    rig.engine->processUIQueue(nullptr);
    // An end with no begin takes the count to -1; the begin for 1009 is not counted.
    EXPECT_EQ(rig.engine->gestureCount, -1);
}

struct HostGlideCase
{
    double rate;
    int blocks;
};
class HostGlide : public ::testing::TestWithParam<HostGlideCase>
{
};
// A host glide takes 8 blocks at 48000 and 16 at 96000.
INSTANTIATE_TEST_SUITE_P(Rates, HostGlide,
                         ::testing::Values(HostGlideCase{48000.0, 8}, HostGlideCase{96000.0, 16}));

TEST_P(HostGlide, HostValueMovesInEqualStepsAndLandsExactly)
{
    const auto &c = GetParam();
    EngineRig rig(c.rate);
    auto &p = rig.param(2); // Mix, 1 to 0
    rig.engine->handleParamValue(nullptr, 2, 0.f);
    for (int b = 1; b <= c.blocks; ++b)
    {
        rig.engine->processControl(nullptr);
        if (b < c.blocks)
        {
            // Equal steps: at 48000, after 3 of 8 blocks Mix is 1 - 3/8 = 0.625.
            EXPECT_NEAR(p.value, 1.f - static_cast<float>(b) / c.blocks, 1e-5f) << b;
        }
        // The main thread reads the target 0 throughout the glide.
        EXPECT_EQ(rig.engine->valueSeenByMain(p), 0.f) << b;
    }
    EXPECT_EQ(p.value, 0.f);
    // One more block keeps the value where it is and leaves the smoothing list empty with a count
    // of 0.
    rig.engine->processControl(nullptr);
    EXPECT_EQ(p.value, 0.f);
    EXPECT_EQ(rig.engine->smoothingHead, nullptr);
    EXPECT_EQ(rig.engine->smoothingCount, 0u);
}

// An editor edit and a host value for one parameter, the one after the other: the
// newer wins, in what is read at once and in where the sound ends, and the sound
// moves on from where it was rather than jumping back to where an older glide began.
struct NewestWinsCase
{
    const char *name;
    uint32_t id;
    bool hostFirst;
    /** The editor's message: EDIT_PARAM or SET_PARAM_QUIET. */
    uint32_t editorKind;
    float editorValue, hostValue;
};
class NewestWins : public ::testing::TestWithParam<NewestWinsCase>
{
};
INSTANTIATE_TEST_SUITE_P(
    Orders, NewestWins,
    ::testing::Values(NewestWinsCase{"EditGlideThenHost", 500, false, M::EDIT_PARAM, 20.f, -10.f},
                      NewestWinsCase{"HostGlideThenEditGlide", 500, true, M::EDIT_PARAM, 20.f, -10.f},
                      NewestWinsCase{"HostGlideThenSteppedEdit", 3, true, M::EDIT_PARAM, 1.f, 3.f},
                      NewestWinsCase{"HostGlideThenQuietValue", 500, true, M::SET_PARAM_QUIET, 20.f, -10.f},
                      NewestWinsCase{"QuietValueThenHost", 500, false, M::SET_PARAM_QUIET, 20.f, -10.f}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(NewestWins, TheNewerSettingIsReadAtOnceAndTheSoundEndsThere)
{
    const auto &c = GetParam();
    EngineRig rig;
    auto &p = rig.param(c.id);
    // The editor's messages are applied by processUIQueue alone, with no control block, so the
    // glide in progress is still under way.
    auto editor = [&] {
        rig.push(M::GESTURE_BEGIN, c.id);
        rig.push(c.editorKind, c.id, c.editorValue);
        rig.push(M::GESTURE_END, c.id);
        rig.engine->processUIQueue(nullptr);
    };
    auto host = [&] { rig.engine->handleParamValue(nullptr, c.id, c.hostValue); };
    float newer = 0.f;
    if (c.hostFirst)
    {
        host();
        // One control block gets the host glide under way before the editor's setting arrives.
        rig.engine->processControl(nullptr);
        // The older glide is under way, with the next setting far from both ends.
        editor();
        newer = c.editorValue;
    }
    else
    {
        editor();
        rig.engine->processControl(nullptr);
        rig.engine->processControl(nullptr);
        const float before = p.value;
        host();
        newer = c.hostValue;
        rig.engine->processControl(nullptr);
        // The host's glide starts where the edit's had got to.
        EXPECT_LT(std::fabs(p.value - newer), std::fabs(before - newer));
        EXPECT_GT(std::fabs(p.value - newer), 0.f);
    }
    EXPECT_EQ(rig.engine->valueSeenByMain(p), newer);
    // Forty blocks are more than either glide needs: 20 for the editor's and 8 for the host's at
    // 48000.
    for (int b = 0; b < 40; ++b)
        rig.engine->processControl(nullptr);
    EXPECT_EQ(p.value, newer);
    EXPECT_EQ(rig.engine->valueSeenByMain(p), newer);
    EXPECT_EQ(rig.engine->smoothingHead, nullptr);
}

TEST(EngineMessages, HostValueEqualToTheTargetStillEchoesAndUnknownIdsAreIgnored)
{
    EngineRig rig;
    rig.attachEditor();
    rig.drainUI();
    // Mix is already at 1, yet the host value is still echoed and still enters smoothing; the
    // unknown id produces nothing.
    rig.engine->handleParamValue(nullptr, 2, 1.f);
    rig.engine->handleParamValue(nullptr, 4242, 1.f);
    auto ui = rig.drainUI();
    ASSERT_EQ(ui.size(), 1u);
    EXPECT_EQ(ui[0].kind, U::PARAM_UPDATE);
    EXPECT_EQ(ui[0].id, 2u);
    EXPECT_EQ(rig.engine->smoothingCount, 1u);
}

TEST(EngineMessages, RefreshRequestsGiveFullRefreshes)
{
    EngineRig rig;
    rig.attachEditor();
    rig.drainUI();
    rig.push(M::REFRESH_UI, 0);
    rig.push(M::REFRESH_UI, 1);
    // An unknown message kind, 99, is ignored.
    rig.push(99);
    rig.engine->processUIQueue(nullptr);
    auto ui = rig.drainUI();
    // Each of the two requests produces a full refresh.
    ASSERT_EQ(ui.size(), 2 * fullRefreshSize);
    EXPECT_EQ(ui[88].kind, U::FILTER_SETUP);
    EXPECT_EQ(ui[90].kind, U::PATCH_NAME);
    EXPECT_EQ(ui[92].kind, U::SAMPLE_RATE_CHANGED);
    EXPECT_EQ(ui[92].value, 48000.f);

    // After a load notice and a save preparation, a refresh is still full size.
    for (uint32_t kind : {M::PATCH_LOADED, M::PREPARE_FOR_SAVE})
    {
        rig.push(kind);
        rig.engine->processUIQueue(nullptr);
        rig.drainUI();
        rig.push(M::REFRESH_UI);
        rig.engine->processUIQueue(nullptr);
        EXPECT_EQ(rig.drainUI().size(), fullRefreshSize) << kind;
    }
    EXPECT_TRUE(rig.engine->stateReady.load());
}

TEST(EngineMessages, WholePatchBurstIsAnsweredInOrder)
{
    EngineRig rig;
    rig.attachEditor();
    rig.drainUI();
    static const char name[] = "Sweep";
    M m{};
    m.kind = M::SET_PATCH_NAME;
    m.text = name;
    rig.push(m);
    rig.push(M::PAUSE_AUDIO);
    // Every parameter is sent quietly with its current value.
    for (const auto *p : rig.engine->patch.params)
        rig.push(M::SET_PARAM_QUIET, p->meta.id, p->value);
    for (uint32_t n = 0; n < 2; ++n)
    {
        M setup{};
        setup.kind = M::SET_FILTER_SETUP;
        setup.id = n;
        rig.push(setup);
    }
    rig.push(M::RESUME_AUDIO);
    rig.push(M::MARK_CLEAN, 1);
    rig.push(M::PATCH_LOADED, 1);
    rig.push(M::RESCAN_PARAMS, 1);
    rig.engine->processUIQueue(nullptr);

    auto ui = rig.drainUI();
    std::vector<uint32_t> kinds;
    for (auto &u : ui)
        kinds.push_back(u.kind);
    // The burst is answered in order: the name, PATCH_DIRTY with id 1 and then id 0, three
    // LFO_STATE messages and a rescan.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{U::PATCH_NAME, U::PATCH_DIRTY, U::PATCH_DIRTY,
                                            U::LFO_STATE, U::LFO_STATE, U::LFO_STATE,
                                            U::PARAMS_RESCAN}));
    EXPECT_EQ(ui[1].id, 1u);
    EXPECT_EQ(ui[2].id, 0u);
    EXPECT_STREQ(rig.engine->patch.name, "Sweep");
    // The resume left audio running, and MARK_CLEAN left the patch clean.
    EXPECT_TRUE(rig.engine->audioRunning);
    EXPECT_FALSE(rig.engine->patch.dirty);

    // A later call with nothing new queued still sends a full refresh.
    rig.engine->processUIQueue(nullptr);
    EXPECT_EQ(rig.drainUI().size(), fullRefreshSize);
}

TEST(EngineMessages, PatchNameIsCutTo255CharactersAndAnEmptyNameClearsIt)
{
    EngineRig rig;
    rig.attachEditor();
    const std::string longName(300, 'x');
    for (const std::string &text : {longName, std::string()})
    {
        rig.drainUI();
        M m{};
        m.kind = M::SET_PATCH_NAME;
        m.text = text.c_str();
        rig.push(m);
        rig.engine->processUIQueue(nullptr);
        // 300 characters are cut to 255, and the empty string leaves the name empty.
        EXPECT_EQ(std::string(rig.engine->patch.name), text.substr(0, 255));
        auto ui = rig.drainUI();
        ASSERT_EQ(ui.size(), 1u);
        // The echo is the text sent, which its sender keeps unchanged; the engine's
        // own copy is rewritten by the next name.
        EXPECT_EQ(ui[0].text, text.c_str());
    }
}

TEST(EngineMessages, EditsWithoutAGestureAreReportedOnTheMainThreadAndAFloodIsCounted)
{
    EngineRig rig;
    const auto &mix = rig.engine->patch.routingNode.mix;
    // Only one line fewer than the log's capacity is kept; the rest are counted.
    constexpr size_t edits{300}, kept{ovk::plugininfra::DeferredLog::capacity - 1};
    for (size_t i = 0; i < edits; ++i)
        rig.push(M::EDIT_PARAM, mix.meta.id, 0.5f);
    testing::internal::CaptureStdout();
    rig.engine->processUIQueue(nullptr);
    // Nothing is printed while the messages are processed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    rig.engine->onMainThread();
    const auto printed = testing::internal::GetCapturedStdout();
    const std::string line{" Non-begin/end bound param edit for 'Mix'\n"};
    size_t lines = 0;
    for (auto at = printed.find(line); at != std::string::npos; at = printed.find(line, at + 1))
        ++lines;
    EXPECT_EQ(lines, kept);
    EXPECT_NE(printed.find("src/engine/engine-messages.cpp:"), std::string::npos);
    // The dropped count is the 300 edits minus the kept lines.
    EXPECT_NE(printed.find(" " + std::to_string(edits - kept) + " diagnostic lines dropped"),
              std::string::npos)
        << printed.substr(printed.size() - 200);
}

TEST(EngineMessages, PrepareForSaveLandsEveryGlide)
{
    EngineRig rig;
    // A host glide on Mix and an editor glide on cutoff, neither finished.
    rig.engine->handleParamValue(nullptr, 2, 0.25f);
    rig.push(M::EDIT_PARAM, 500, 30.f);
    rig.engine->processUIQueue(nullptr);
    // The save preparation lands both glides with no control block and leaves the patch not dirty.
    rig.push(M::PREPARE_FOR_SAVE);
    rig.engine->processUIQueue(nullptr);
    EXPECT_EQ(rig.param(2).value, 0.25f);
    EXPECT_EQ(rig.param(500).value, 30.f);
    EXPECT_EQ(rig.engine->smoothingHead, nullptr);
    EXPECT_FALSE(rig.engine->patch.dirty);
    EXPECT_TRUE(rig.engine->stateReady.load());
}

TEST(EngineMessages, ActivationAnnouncesTheRateAndBothLfosTwice)
{
    EngineRig rig;
    rig.attachEditor();
    // Activation sends the rate first, then six LFO_STATE messages whose ids cycle 0, 1, 2.
    rig.engine->setSampleRate(44100.0);
    auto ui = rig.drainUI();
    ASSERT_EQ(ui.size(), 7u);
    EXPECT_EQ(ui[0].kind, U::SAMPLE_RATE_CHANGED);
    EXPECT_EQ(ui[0].value, 44100.f);
    for (size_t i = 1; i < 7; ++i)
    {
        EXPECT_EQ(ui[i].kind, U::LFO_STATE);
        EXPECT_EQ(ui[i].id, (i - 1) % 3);
    }
    EXPECT_EQ(ui[1].value, 0.f); // first step of both LFOs
    EXPECT_EQ(ui[1].value2, 0.f);
}
TEST(EngineMessages, NothingIsQueuedForAnEditorThatIsNotAttachedAndAnAttachedOneGetsTheFullRefresh)
{
    // Automation for long with the editor closed, a load among it, then the editor opens.
    EngineRig rig;
    std::vector<float> buf(64, 0.f);
    for (int b = 0; b < 3000; ++b)
    {
        // Eight host values for Mix in each call, rising 0.0003 per call.
        for (uint32_t e = 0; e < 8; ++e)
            rig.queueParam(e * 8, 2, 0.0003f * float(b));
        if (b == 1500)
            rig.push(M::PATCH_LOADED, 1);
        rig.process(buf.data(), buf.data(), buf.data(), buf.data(), 64);
    }
    // 3000 calls with no editor attached, including a load, leave nothing queued for the UI.
    EXPECT_TRUE(rig.drainUI().empty());

    rig.push(M::EDITOR_ATTACHED, 1);
    rig.push(M::REFRESH_UI, 1);
    rig.engine->processUIQueue(nullptr);
    const auto ui = rig.drainUI();
    ASSERT_EQ(ui.size(), fullRefreshSize);
    const auto mix = std::find_if(ui.begin(), ui.end(), [](const auto &u) { return u.kind == U::PARAM_UPDATE && u.id == 2; });
    ASSERT_NE(mix, ui.end());
    // Where its glide ends: the editor shows the setting, not the sound on its way there.
    EXPECT_EQ(mix->value, rig.engine->patch.paramMap.at(2)->setting());

    // After detaching, a host value sends no echo.
    rig.push(M::EDITOR_ATTACHED, 0);
    rig.engine->processUIQueue(nullptr);
    rig.engine->handleParamValue(nullptr, 2, 0.5f);
    EXPECT_TRUE(rig.drainUI().empty());
}
} // namespace
