/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The editor opens on the patch as the host sees it: after a state loaded into an
// active plug-in the host never ran, and after long automation with no editor open.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "ovk/jucegui/components/Knob.h"
#include "ui/filter-panel.h"

#include "../plugin/every_value_patch.h"
#include "../wait-until.h"
#include "plugin_in_window.h"
#include "ui/preset-data-binding.h"

namespace
{
namespace th = plenna::testhost;
using quorvel::plenna::Patch;

// Each test starts with an activated plug-in in a host window. The editor is created only by
// openEditor, so a test can first change the state the editor must then show.
class EditorOnHostState : public plenna_test::PluginInWindow
{
  protected:
    void SetUp() override
    {
        PluginInWindow::SetUp();
        // 48 kHz, with blocks of 1 to 256 frames; the later check of the editor's sampleRate
        // expects this rate.
        ASSERT_TRUE(instance->activate(48000, 1, 256));
    }

    // One test destroys the editor itself, so the plug-in gets a second destroy here in that case.
    void TearDown() override { gui->destroy(instance->plugin()); }

    quorvel::plenna::ui::PluginEditor &openEditor()
    {
        // EXPECT rather than ASSERT: gtest's ASSERT macros work only in functions returning void,
        // and this one returns a reference. The order create, set_parent, show is the order a host
        // uses.
        EXPECT_TRUE(gui->create(instance->plugin(), CLAP_WINDOW_API_X11, false));
        EXPECT_TRUE(gui->set_parent(instance->plugin(), window->clapWindow()));
        EXPECT_TRUE(gui->show(instance->plugin()));
        return editor();
    }

    // One 64-frame block of silence, run while an AudioThreadScope is alive, so the call counts as
    // made on the audio thread.
    void process(const th::InputEvents &events)
    {
        std::vector<float> inL(64), inR(64), outL(64), outR(64);
        th::OutputEvents out;
        th::TestHost::AudioThreadScope audio;
        instance->process(inL.data(), inR.data(), outL.data(), outR.data(), 64, events, out);
    }

    /** What the editor shows: its patch copy's values, name and mark, the selector's text. */
    static void expectShows(quorvel::plenna::ui::PluginEditor &editor, const th::PluginInstance &plugin,
                            const std::string &name, const std::string &selectorText)
    {
        // Exact equality between the editor's float and the host's double, so a value must reach
        // both sides without any rounding of its own.
        for (const auto *p : editor.patchCopy.params)
            EXPECT_EQ(double(p->value.load()), plugin.paramValue(p->meta.id)) << p->meta.name;
        EXPECT_EQ(editor.patchCopy.name, name);
        const auto &binding = *editor.presetBinding;
        // The selector's text for its current value must be the patch name, and no dirty mark may
        // show, because the state was loaded, not edited.
        EXPECT_EQ(binding.getValueAsStringFor(binding.getValue()), selectorText);
        EXPECT_FALSE(binding.dirtyMark);
    }
};

TEST_F(EditorOnHostState, AStateLoadedWhileTheHostDoesNotProcessShowsWhenTheEditorOpens)
{
    const auto text = plenna::plugintest::everyValuePatchText("Loaded");
    Patch expected;
    // The same text parsed on its own gives the values the editor must end up with, filter models
    // and configs included.
    ASSERT_EQ(expected.fromState(text.c_str()), ovk::plugininfra::patch_support::StateReadResult::Accepted);
    ASSERT_TRUE(instance->loadState(std::vector<uint8_t>(text.begin(), text.end() + 1)));

    auto &editor = openEditor();
    // Only timer ticks, no block: the state must reach the editor without the host ever
    // processing.
    for (int i = 0; i < 5; ++i)
        instance->fireTimers();
    expectShows(editor, *instance, "Loaded", "Loaded");
    for (const auto *p : expected.params)
        EXPECT_EQ(editor.patchCopy.paramMap.at(p->meta.id)->value.load(), p->value.load()) << p->meta.name;
    // Both filter nodes, since the patch has two filters.
    for (int n = 0; n < 2; ++n)
    {
        EXPECT_EQ(editor.patchCopy.filterNodes[n].filterModel, expected.filterNodes[n].filterModel);
        EXPECT_EQ(editor.patchCopy.filterNodes[n].filterConfig, expected.filterNodes[n].filterConfig);
    }
}

TEST_F(EditorOnHostState, AnEditorOpenedAfterLongAutomationShowsTheEnginesValues)
{
    ASSERT_TRUE(instance->startProcessing());
    const auto text = plenna::plugintest::everyValuePatchText("Automated");
    ASSERT_TRUE(instance->loadState(std::vector<uint8_t>(text.begin(), text.end() + 1)));

    // More host values than the editor's ring holds, over many blocks, with no editor.
    std::vector<clap_param_info> infos;
    // Only automatable parameters, since a host sends values only for those.
    for (uint32_t i = 0; i < instance->paramCount(); ++i)
        if (auto info = instance->paramInfo(i); info && (info->flags & CLAP_PARAM_IS_AUTOMATABLE))
            infos.push_back(*info);
    // A fixed seed keeps the 20000 values the same on every run.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr int events{20000}, perBlock{8};
    for (int b = 0; b < events / perBlock; ++b)
    {
        th::InputEvents in;
        for (int e = 0; e < perBlock; ++e)
        {
            // Round-robin over the parameters: event e of block b goes to parameter (b * 8 + e)
            // modulo their count. Each parameter therefore gets many values, far more than the
            // ring can hold.
            const auto &info = infos[size_t(b * perBlock + e) % infos.size()];
            // Scaled into the parameter's range; stepped ones are rounded to a whole step.
            auto v = info.min_value + unit(rng) * (info.max_value - info.min_value);
            if (info.flags & CLAP_PARAM_IS_STEPPED)
                v = std::round(v);
            // Offsets 0, 8, ..., 56 keep all eight events inside the 64-frame block.
            in.addParamValue(uint32_t(e * 8), info.id, v);
        }
        process(in);
    }
    // Quiet blocks afterwards, so the engine holds only the final values when the editor opens.
    for (int b = 0; b < 100; ++b)
        process({});

    auto &editor = openEditor();
    EXPECT_EQ(editor.sampleRate, 48000.f);
    // The full refresh goes out with the next block once the engine knows of the
    // editor; the editor takes it on its timer.
    const auto &engine = *plenna->engine;
    // One block carries the refresh out, the timer lets the editor take it, and the sleep gives
    // other threads time before the next check.
    auto roundTrip = [&] {
        process({});
        instance->fireTimers();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    roundTrip();
    // Done once the engine knows the editor is attached and nothing is left in the ring from audio
    // to the editor.
    ASSERT_TRUE(plenna_test::waitUntil([&] { return engine.editorAttached && engine.audioToUi.empty(); }, roundTrip))
        << "the engine's refresh never reached the editor";
    expectShows(editor, *instance, "Automated", "Automated");
}
TEST_F(EditorOnHostState, APresetLoadedInTheEditorIsWhatTheHostReadsAndSavesBeforeAnyBlock)
{
    auto &editor = openEditor();
    // Preset 5 must differ from Init, or the name check below would pass without any load
    // happening.
    editor.presetBinding->setValueFromGUI(5);
    ASSERT_STRNE(editor.patchCopy.name, "Init");
    expectShows(editor, *instance, editor.patchCopy.name, editor.presetBinding->getValueAsStringFor(5));

    // Saved with no block run since the load, so the host's save must already see the editor's
    // preset.
    const auto saved = instance->saveState();
    ASSERT_TRUE(saved);
    Patch back;
    // The saved bytes are read as a C string, which relies on the saved state ending in its own
    // terminator, as the loaded texts do.
    ASSERT_EQ(back.fromState(reinterpret_cast<const char *>(saved->data())),
              ovk::plugininfra::patch_support::StateReadResult::Accepted);
    EXPECT_STREQ(back.name, editor.patchCopy.name);
    for (const auto *p : editor.patchCopy.params)
        EXPECT_EQ(back.paramMap.at(p->meta.id)->value.load(), p->value.load()) << p->meta.name;
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(back.filterNodes[n].filterModel, editor.patchCopy.filterNodes[n].filterModel);
}
TEST_F(EditorOnHostState, OpeningZoomingResizingAndClosingTheEditorTellTheHostNothing)
{
    // A reopened project: the state loaded and landed, the host told of it, then the editor.
    ASSERT_TRUE(instance->startProcessing());
    const auto text = plenna::plugintest::everyValuePatchText("Reopened");
    ASSERT_TRUE(instance->loadState(std::vector<uint8_t>(text.begin(), text.end() + 1)));
    for (int b = 0; b < 20; ++b)
        process({});
    // The counts are taken only after the load has landed and the main-thread callback has run, so
    // only what the editor does from here on is counted.
    instance->runMainThreadCallback();
    const auto dirtyMarks = host.dirtyMarks();
    const auto rescans = host.paramRescans().size();

    th::OutputEvents out;
    // Each round runs a block, the main-thread callback and the timers, giving any message from
    // the editor every path to the host. Every block writes into the same `out`.
    auto run = [&]
    {
        for (int round = 0; round < 10; ++round)
        {
            std::vector<float> inL(64), inR(64), outL(64), outR(64);
            {
                th::TestHost::AudioThreadScope audio;
                instance->process(inL.data(), inR.data(), outL.data(), outR.data(), 64, {}, out);
            }
            instance->runMainThreadCallback();
            instance->fireTimers();
        }
    };
    auto &editor = openEditor();
    run();
    for (float zoom : {1.25f, 0.75f, 1.f})
    {
        editor.setZoomFactor(zoom);
        run();
    }
    // A host-side resize to a size the zoom did not ask for.
    ASSERT_TRUE(gui->set_size(instance->plugin(), 1000, 700));
    run();
    gui->destroy(instance->plugin());
    run();

    EXPECT_EQ(host.dirtyMarks(), dirtyMarks);
    EXPECT_EQ(host.paramRescans().size(), rescans);
    // `out` gathered output events over every round, so this checks that nothing was sent to the
    // host at any point.
    EXPECT_EQ(out.events().size(), 0u) << "no value or gesture goes to the host";
}

TEST_F(EditorOnHostState, EditsInTheEditorTellTheHostTheStateChangedAndAHostLoadDoesNot)
{
    // A host that keeps its transport stopped hears of no edit from the engine.
    auto &editor = openEditor();
    // One change through each of the editor's paths: a parameter, a filter setup and a preset.
    // Each must mark the state dirty with the host at once, with no block run.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"knob", [&] { editor.setAndSendParamValue(500, 12.f); }},
        {"filter model", [&] {
             // Changed on the editor's copy first, then pushed to the engine for filter 1.
             editor.patchCopy.filterNodes[1].filterModel = ovk::filtersplusplus::FilterModel::K35;
             editor.pushFilterSetup(1);
         }},
        {"preset", [&] { editor.presetBinding->setValueFromGUI(3); }},
    };
    for (const auto &[what, change] : changes)
    {
        const auto before = host.dirtyMarks();
        change();
        EXPECT_GT(host.dirtyMarks(), before) << what;
    }
    // The host's own load must leave the count where it was.
    const auto before = host.dirtyMarks();
    const auto text = plenna::plugintest::everyValuePatchText("From the host");
    ASSERT_TRUE(instance->loadState(std::vector<uint8_t>(text.begin(), text.end() + 1)));
    EXPECT_EQ(host.dirtyMarks(), before) << "a host that loads a state knows it";
}

/**
 * Answers each request_flush with a flush on a thread of its own, as a host that keeps
 * the plug-in active does while its transport is stopped and it calls no process.
 */
class FlushingHostThread
{
  public:
    // The thread captures `this`, and stop and flushes are declared before thread, so both exist
    // before the thread starts. It answers each change in the request count with one flush, so
    // several requests between two polls end up as a single flush.
    FlushingHostThread(th::TestHost &host, th::PluginInstance &plugin)
        : thread([this, &host, &plugin] {
              uint32_t answered = 0;
              while (!stop.load())
              {
                  if (const auto asked = host.flushRequests(); asked != answered)
                  {
                      th::InputEvents in;
                      th::OutputEvents out;
                      plugin.flushParams(in, out);
                      answered = asked;
                      flushes.fetch_add(1);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    // Stops the loop and joins before the members go, so no flush runs after the fixture's host or
    // plug-in are gone.
    ~FlushingHostThread()
    {
        stop.store(true);
        thread.join();
    }
    std::atomic<int> flushes{0};

  private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

TEST_F(EditorOnHostState, AKeyEditIsReadSavedAndMarkedWhileTheHostFlushesButNeverProcesses)
{
    ASSERT_TRUE(instance->startProcessing());
    auto &editor = openEditor();
    FlushingHostThread flusher(host, *instance);
    // The editor's opening asks for a flush: its refresh comes back through one.
    // Until a flush after the `after`th has run and the ring is drained.
    auto waitForFlushes = [&](int after) {
        auto round = [&] {
            instance->fireTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        round();
        EXPECT_TRUE(plenna_test::waitUntil(
            [&] { return flusher.flushes.load() > after && plenna->engine->mainToAudio.empty(); }, round))
            << "no flush after the " << after << "th drained the ring: " << flusher.flushes.load()
            << " flushes for " << host.flushRequests() << " requests, the ring "
            << (plenna->engine->mainToAudio.empty() ? "empty" : "not empty");
        instance->fireTimers();
    };
    waitForFlushes(0);
    ASSERT_FALSE(editor.presetBinding->dirtyMark);

    auto &knob = *editor.filterPanels[0]->cutoffKnob;
    // Keyboard focus first, so the key press below reaches the cutoff knob.
    knob.grabKeyboardFocus();
    ASSERT_TRUE(knob.hasKeyboardFocus(false));
    const auto id = editor.patchCopy.filterNodes[0].cutoff.meta.id;
    const float before = editor.patchCopy.paramMap.at(id)->value;
    ASSERT_NE(knob.getPeer(), nullptr);
    const int flushesBefore = flusher.flushes.load();
    // Goes through the peer, as a real key press does. The value on the editor's copy changes at
    // once, before any flush.
    knob.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::upKey));
    const float edited = editor.patchCopy.paramMap.at(id)->value;
    ASSERT_NE(edited, before);
    // Marked at once, though no block has run and none will.
    EXPECT_TRUE(editor.presetBinding->dirtyMark);

    // The edit reaches the engine only through the flush thread, since no block runs; the host's
    // value must then match the edited one exactly.
    waitForFlushes(flushesBefore);
    ASSERT_GT(flusher.flushes.load(), flushesBefore);
    EXPECT_EQ(instance->paramValue(id), double(edited));
    EXPECT_TRUE(editor.presetBinding->dirtyMark) << "the engine's answer agrees";

    const auto saved = instance->saveState();
    ASSERT_TRUE(saved);
    Patch back;
    ASSERT_EQ(back.fromState(reinterpret_cast<const char *>(saved->data())),
              ovk::plugininfra::patch_support::StateReadResult::Accepted);
    // The saved state carries the edit, though no process call ever ran.
    EXPECT_EQ(back.paramMap.at(id)->value.load(), edited);
}
} // namespace
