/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The editor window against a real engine's rings and a small fake host, under
// Xvfb: opening and closing traffic, the idle step, bindings for every
// parameter, a knob drag, the preset selector, save and load, the main menu,
// user defaults, skins and zoom, and screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include <clap/ext/context-menu.h>

#include "ovk/jucegui/components/Knob.h"

#include "jucegui-test-support.h"
#include "../presets/temp_home.h"
#include "screenshot-checks.h"
#include "ui/filter-curve.h"
#include "ui/filter-panel.h"
#include "ui/patch-data-bindings.h"
#include "ui/plugin-editor.h"
#include "ui/preset-data-binding.h"
#include "ui/menu-value-typein.h"

using namespace quorvel::plenna;
using namespace quorvel::plenna::ui;
using ToAudio = Engine::MainToAudioMsg;
using FromAudio = Engine::AudioToUIMsg;
namespace fs = std::filesystem;

namespace
{
/**
 * Offers "clap.params" and counts what the editor asks of it; on request also
 * "clap.context-menu/1" with one entry, "Automate" (action 7), for every parameter.
 */
struct FakeHost
{
    // The CLAP host handed to the editor. Its callbacks are capture-free lambdas used as plain
    // function pointers, so they reach this object only through host_data.
    clap_host_t host{};
    clap_host_params_t params{};
    clap_host_context_menu_t contextMenu{};
    // Read at each extension lookup, so a test can switch the host's menu items on or off between
    // two menus.
    bool offersContextMenu{false};
    // Counts request_flush calls; tests compare it with a count taken just before the step under
    // test.
    int flushes{0};
    int rescans{0};
    // Holds the flags of the latest rescan only; rescans counts them all.
    uint32_t rescanFlags{0};
    /** (target kind, target id, action) of every entry performed. */
    std::vector<std::tuple<uint32_t, clap_id, clap_id>> performed;

    FakeHost()
    {
        host.clap_version = CLAP_VERSION;
        // Lets every callback below cast the host back to this FakeHost.
        host.host_data = this;
        host.name = "editor-test";
        host.version = "1";
        // Offers the context-menu extension only while offersContextMenu is set, the params
        // extension always, and null for any other id.
        host.get_extension = [](const clap_host_t *h, const char *id) -> const void * {
            auto *self = static_cast<FakeHost *>(h->host_data);
            if (self->offersContextMenu && std::string(id) == CLAP_EXT_CONTEXT_MENU)
                return &self->contextMenu;
            return std::string(id) == CLAP_EXT_PARAMS ? &self->params : nullptr;
        };
        contextMenu.populate = [](const clap_host_t *, const clap_context_menu_target_t *,
                                  const clap_context_menu_builder_t *builder) {
            // Static, so the entry's storage lasts beyond this call. It is enabled and has action
            // id 7, which perform later records.
            static const clap_context_menu_entry_t automate{"Automate", true, 7};
            return builder->add_item(builder, CLAP_CONTEXT_MENU_ITEM_ENTRY, &automate);
        };
        contextMenu.perform = [](const clap_host_t *h, const clap_context_menu_target_t *target, clap_id action) {
            // Records kind, id and action of each performed entry in call order, so a test can
            // compare the whole list.
            static_cast<FakeHost *>(h->host_data)->performed.emplace_back(target->kind, target->id, action);
            return true;
        };
        host.request_callback = [](const clap_host_t *) {};
        // Only counts; no flush actually runs, so queued messages wait in the ring until a test
        // drains or processes them.
        params.request_flush = [](const clap_host_t *h) {
            static_cast<FakeHost *>(h->host_data)->flushes++;
        };
        params.rescan = [](const clap_host_t *h, clap_param_rescan_flags f) {
            auto *self = static_cast<FakeHost *>(h->host_data);
            self->rescans++;
            self->rescanFlags = f;
        };
    }
};

/** What the editor queued, with a marker where it asked for a flush. */
struct Traffic
{
    std::vector<ToAudio> msgs;
    std::vector<size_t> flushAfter;
};

// A real engine and its rings, with the fake host, and an editor only once a test calls open.
struct EditorTest : ::testing::Test
{
    // Files the editor writes and reads, defaults and patches, go under home.path, so each test
    // starts with its own folders.
    plenna_test::TempHome home;
    FakeHost fake;
    std::unique_ptr<Engine> engine{std::make_unique<Engine>()};
    // Declared after engine and fake, so even without TearDown it is destroyed before the rings
    // and host it was built with.
    std::unique_ptr<PluginEditor> editor;

    void SetUp() override
    {
        // The engine gets the fake host before any editor exists, so flush and rescan requests
        // from either side land in the counters.
        engine->clapHost = &fake.host;
        // FullRefreshBringsTheCopyIntoStep expects the editor to learn this 48000 through the
        // engine's answer.
        engine->setSampleRate(48000.0);
    }
    void TearDown() override
    {
        editor.reset();
        // Runs what the editor's destruction left queued with JUCE while the rest of the fixture
        // still exists.
        ovk::jucegui::test::pumpMessages();
    }

    void open()
    {
        // Tests can prepare the home folder or queue engine messages before this. Construction
        // itself queues the opening traffic that OpeningAndClosingTellTheEngine checks.
        editor = std::make_unique<PluginEditor>(engine->audioToUi, engine->mainToAudio, engine->names, &fake.host);
    }

    std::vector<ToAudio> drainToAudio()
    {
        std::vector<ToAudio> out;
        // Pops until the ring is empty; tests call it to throw away earlier traffic before the
        // step they check.
        while (auto m = engine->mainToAudio.pop())
            out.push_back(*m);
        return out;
    }

    /** The engine applies what the editor sent and answers; the editor's idle step takes the answer. */
    void roundTrip()
    {
        engine->processUIQueue(nullptr);
        // Order matters: the engine must answer first, or idle finds nothing new to take.
        editor->idle();
    }

    // Keeps only kind and id, so checks of message sequences ignore values and texts.
    static std::vector<std::pair<uint32_t, uint32_t>> kindsAndIds(const std::vector<ToAudio> &m)
    {
        std::vector<std::pair<uint32_t, uint32_t>> r;
        for (const auto &x : m)
            r.emplace_back(x.kind, x.id);
        return r;
    }

    void pushFromAudio(uint32_t kind, uint32_t id, float v = 0.f, float v2 = 0.f,
                       const char *text = nullptr)
    {
        // Zero-initialised, so any field not set here reads as zero when the editor takes the
        // message.
        FromAudio m{};
        m.kind = kind;
        m.id = id;
        m.value = v;
        m.value2 = v2;
        m.text = text;
        engine->audioToUi.push(m);
    }

    void writeDefaults(const std::string &body)
    {
        // Wraps the given default entries in the defaults file's root element, version 1, under
        // Documents/Plenna.
        home.write("Documents/Plenna/PlennaUserDefaults.xml",
                   "<?xml version = \"1.0\" encoding = \"UTF-8\" ?>\n<defaults version=\"1\">\n" + body +
                       "</defaults>\n");
        fs::create_directories(home.path / "Documents");
    }

    std::string readFile(const fs::path &p)
    {
        // A missing file reads as an empty string, which lets WebPagesOpenFixedAddresses poll
        // before the launcher has written anything.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

using P = std::pair<uint32_t, uint32_t>;
} // namespace

// Construction queues a refresh, the attach notice with id 1 and a second refresh, and asks for
// two flushes; destruction queues only the detach notice with id 0 and asks for none.
TEST_F(EditorTest, OpeningAndClosingTellTheEngine)
{
    open();
    EXPECT_EQ(kindsAndIds(drainToAudio()),
              (std::vector<P>{{ToAudio::REFRESH_UI, 0}, {ToAudio::EDITOR_ATTACHED, 1}, {ToAudio::REFRESH_UI, 1}}));
    EXPECT_EQ(fake.flushes, 2);
    editor.reset();
    EXPECT_EQ(kindsAndIds(drainToAudio()), (std::vector<P>{{ToAudio::EDITOR_ATTACHED, 0}}));
    EXPECT_EQ(fake.flushes, 2);
}

TEST_F(EditorTest, FullRefreshBringsTheCopyIntoStep)
{
    // Set on the engine side before any editor exists, with a name message queued straight on the
    // ring, so only the editor's full refresh can bring them across.
    engine->patch.paramMap.at(500)->value = 33.f;
    Engine::MainToAudioMsg name{};
    name.kind = Engine::MainToAudioMsg::SET_PATCH_NAME;
    // The engine's name store keeps the text, so the queued pointer stays valid until the engine
    // reads it.
    name.text = engine->names.keep("From Engine");
    ASSERT_TRUE(engine->mainToAudio.push(name));
    open();
    // One pass: the engine applies the queued name and the editor's refresh requests, then the
    // editor's idle step takes the answers.
    roundTrip();
    EXPECT_FLOAT_EQ(editor->patchCopy.paramMap.at(500)->value, 33.f);
    EXPECT_STREQ(editor->patchCopy.name, "From Engine");
    EXPECT_FLOAT_EQ(editor->sampleRate, 48000.f);
    EXPECT_EQ(editor->presetBinding->getValueAsString(), "From Engine");
}

TEST_F(EditorTest, IdleAppliesEngineMessagesAndSendsNothingBack)
{
    open();
    drainToAudio();
    int callbacks = 0;
    // Counts calls of the change callback registered for parameter 501, which the update below
    // must fire exactly once.
    editor->paramChangeCallbacks[501] = [&] { callbacks++; };

    pushFromAudio(FromAudio::PARAM_UPDATE, 501, 0.25f);
    pushFromAudio(FromAudio::PATCH_DIRTY, 1);
    pushFromAudio(9, 0); // unknown kind: logged, the rest still handled
    pushFromAudio(FromAudio::VU_LEVELS, 0, 0.5f, 0.75f);
    pushFromAudio(FromAudio::PARAM_UPDATE, 12345, 1.f); // unknown id: ignored
    pushFromAudio(FromAudio::SAMPLE_RATE_CHANGED, 0, 44100.f);
    // Only the idle step is captured, so the log holds just what these six messages produced.
    testing::internal::CaptureStdout();
    editor->idle();
    const auto log = testing::internal::GetCapturedStdout();

    EXPECT_FLOAT_EQ(editor->patchCopy.paramMap.at(501)->value, 0.25f);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(editor->patchCopy.dirty);
    EXPECT_TRUE(editor->presetBinding->dirtyMark);
    EXPECT_EQ(editor->presetBinding->getValueAsString(), "Init *");
    EXPECT_FLOAT_EQ(editor->vuMeter->levelL, 0.5f);
    EXPECT_FLOAT_EQ(editor->vuMeter->levelR, 0.75f);
    EXPECT_FLOAT_EQ(editor->sampleRate, 44100.f);
    // The log line carries the source file before the message, and the unknown kind does not stop
    // the messages after it.
    EXPECT_NE(log.find("src/ui/plugin-editor.cpp:"), std::string::npos) << log;
    EXPECT_NE(log.find(" Ignored patch message 9"), std::string::npos) << log;
    // Applying engine messages must never echo edits back to the engine.
    EXPECT_TRUE(drainToAudio().empty());

    // A dirty message with id 0 clears the mark, and the rescan message reaches the host with the
    // values and text flags.
    pushFromAudio(FromAudio::PATCH_DIRTY, 0);
    pushFromAudio(FromAudio::PARAMS_RESCAN, 0);
    editor->idle();
    EXPECT_FALSE(editor->presetBinding->dirtyMark);
    EXPECT_EQ(fake.rescans, 1);
    EXPECT_EQ(fake.rescanFlags, (uint32_t)(CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT));
}

TEST_F(EditorTest, EveryParameterOfThePatchBinds)
{
    open();
    // 88 parameters in the patch, and each one must bind both ways.
    ASSERT_EQ(editor->patchCopy.params.size(), 88u);
    for (const auto *p : editor->patchCopy.params)
    {
        PatchContinuous c(*editor, p->meta.id);
        PatchDiscrete d(*editor, p->meta.id);
        // Both binding kinds resolve to the very pointer stored in the copy's parameter map.
        EXPECT_EQ(c.param, editor->patchCopy.paramMap.at(p->meta.id));
        EXPECT_EQ(d.param, c.param);
    }
}

TEST_F(EditorTest, AnUnknownParameterIdEndsTheProcess)
{
    open();
    // The line goes to standard output; the child sends it to stderr where the check looks.
    auto bind = [this](auto makeBinding) {
        // EXPECT_DEATH runs this in a child process, so redirecting std::cout there leaves this
        // process's output alone.
        std::cout.rdbuf(std::cerr.rdbuf());
        makeBinding(*editor);
    };
    // Matched as a regular expression: the line number is a digit pattern and the parentheses are
    // escaped.
    EXPECT_DEATH(bind([](PluginEditor &e) { PatchContinuous(e, 4242); }),
                 "src/ui/patch-data-bindings.cpp:[0-9]+ You were unable to find param 4242 - its "
                 "probably not in patch::params\\(\\)");
    EXPECT_DEATH(bind([](PluginEditor &e) { PatchDiscrete(e, 4243); }),
                 "You were unable to find param 4243");
}

TEST_F(EditorTest, BindingsSendEditsClampedWithAFlushEach)
{
    open();
    drainToAudio();
    const int flushes = fake.flushes;
    PatchContinuous cutoff(*editor, 500);
    cutoff.setValueFromGUI(10.f);
    // The same value twice still yields two messages: the binding sends each set, not only
    // changes.
    cutoff.setValueFromGUI(10.f);
    cutoff.setValueAsString("99999"); // out of range: refused by the parameter's reader
    cutoff.setValueAsString("not a number");
    auto sent = drainToAudio();
    // Only the two edits at 10 are queued; both texts were refused before anything was sent.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, ToAudio::EDIT_PARAM);
    EXPECT_FLOAT_EQ(sent[1].value, 10.f);
    // One flush request per edit sent.
    EXPECT_EQ(fake.flushes, flushes + 2);

    PatchContinuous rate(*editor, editor->patchCopy.stepLfoNodes[0].rate.meta.id);
    // With tempo sync on, the binding reads note lengths: 1/128 parses to 6, above this rate's
    // maximum, so the value lands on the maximum.
    rate.tempoSync = true;
    const float max = rate.getMax();
    rate.setValueAsString("1/128"); // a note length beyond the range lands on its end
    EXPECT_FLOAT_EQ(rate.getValue(), max);
    // No note length at all: refused, so the value must stay where it is, away from either end.
    rate.setValueFromGUI(2.f);
    ASSERT_FLOAT_EQ(rate.getValue(), 2.f);
    rate.setValueAsString("0/4");
    EXPECT_FLOAT_EQ(rate.getValue(), 2.f);

    const auto modeId = editor->patchCopy.routingNode.mode.meta.id;
    // The mode parameter has id 3 and values 0 to 3.
    ASSERT_EQ(modeId, 3u);
    PatchDiscrete mode(*editor, modeId);
    ASSERT_EQ(mode.getMax(), 3);
    drainToAudio();
    // 17 is clamped to 3 before sending, so both the copy and the engine see 3 and never the raw
    // value.
    mode.setValueFromGUI(17);
    EXPECT_EQ(mode.getValue(), 3);
    sent = drainToAudio();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, ToAudio::EDIT_PARAM);
    EXPECT_EQ(sent[0].id, modeId);
    EXPECT_FLOAT_EQ(sent[0].value, 3.f);
}

TEST_F(EditorTest, AKnobDragIsOneHostGesture)
{
    open();
    juce::Component panel;
    std::unique_ptr<ovk::jucegui::components::Knob> knob;
    std::unique_ptr<PatchContinuous> binding;
    // Registers the knob in componentByParamId and tags it with its CLAP id, both checked below.
    createComponent(*editor, panel, *editor->patchCopy.paramMap.at(501), knob, binding);
    editor->addAndMakeVisible(panel);
    panel.setBounds(0, 0, 200, 200);
    panel.addAndMakeVisible(*knob);
    knob->setBounds(10, 10, 60, 60);
    EXPECT_EQ(editor->componentByParamId.at(501).getComponent(), knob.get());
    EXPECT_EQ(ovk::jucegui::component_adapters::getClapParamId(knob.get()), 501u);
    drainToAudio();

    // Every event carries a mouse-down position of (40, 40); moving to y 30 and then 20 drags 20
    // pixels upward, which raises the value from 0.
    auto event = [&](float y) {
        return ovk::jucegui::test::mouseEvent(*knob, {40.f, y}, juce::ModifierKeys::leftButtonModifier,
                                              1, {40.f, 40.f});
    };
    knob->mouseDown(event(40.f));
    knob->mouseDrag(event(30.f));
    knob->mouseDrag(event(20.f));
    // A host flushing only when asked may have taken the last value already: the end asks again.
    const int flushes = fake.flushes;
    knob->mouseUp(event(20.f));
    EXPECT_EQ(fake.flushes, flushes + 1);

    auto sent = drainToAudio();
    // At least a begin, one edit and an end; how many edits the two drag steps give is left to the
    // knob.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front().kind, ToAudio::GESTURE_BEGIN);
    EXPECT_EQ(sent.back().kind, ToAudio::GESTURE_END);
    for (size_t i = 1; i + 1 < sent.size(); ++i)
        EXPECT_EQ(sent[i].kind, ToAudio::EDIT_PARAM);
    for (const auto &m : sent)
        EXPECT_EQ(m.id, 501u);
    EXPECT_GT(editor->patchCopy.paramMap.at(501)->value, 0.f);
    // The last edit before the end carries the value the copy now holds.
    EXPECT_FLOAT_EQ(sent[sent.size() - 2].value, editor->patchCopy.paramMap.at(501)->value);
}

TEST_F(EditorTest, APresetChosenInTheSelectorReachesTheEngine)
{
    open();
    roundTrip();
    drainToAudio();
    editor->presetBinding->jog(1); // right arrow from Init: the first factory patch
    // Position 0 is Init and factory patches follow from 1; the shown text keeps the folder, the
    // patch name does not.
    EXPECT_EQ(editor->presetBinding->getValue(), 1);
    EXPECT_EQ(editor->presetBinding->getValueAsString(), "Effects/Dirtifier");
    EXPECT_STREQ(editor->patchCopy.name, "Dirtifier");

    // The selector's load queued the whole patch: once the engine applies it, every parameter
    // matches the copy.
    engine->processUIQueue(nullptr);
    EXPECT_STREQ(engine->patch.name, "Dirtifier");
    for (const auto *p : editor->patchCopy.params)
        EXPECT_FLOAT_EQ(engine->patch.paramMap.at(p->meta.id)->value, (float)p->value) << p->meta.id;

    editor->presetBinding->jog(-1);
    editor->presetBinding->jog(-1); // wraps from Init to the last factory patch
    EXPECT_EQ(editor->presetBinding->getValueAsString(), "Sweeps/K35 LPF");
}

TEST_F(EditorTest, TheSelectorStaysWhenALoadFails)
{
    open();
    roundTrip();
    editor->presetBinding->dirtyMark = true;
    // A file that does not exist leaves the selector at Init and the dirty mark set.
    editor->loadFromFile(home.path / "missing.plenx");
    EXPECT_EQ(editor->presetBinding->getValue(), 0);
    EXPECT_TRUE(editor->presetBinding->dirtyMark);
}

TEST_F(EditorTest, SaveWritesNamesAndCleansThenLoadReadsItBack)
{
    open();
    roundTrip();
    drainToAudio();
    // Set only on the copy, so the saved file, not the engine, is where the 12 must come from.
    editor->patchCopy.paramMap.at(500)->value = 12.f;
    editor->presetBinding->dirtyMark = true;
    // The file's stem becomes the patch name on save.
    const auto file = editor->presetManager->userPatchesPath / "Warm Pad.plenx";

    ASSERT_TRUE(editor->saveToFile(file));
    EXPECT_NE(readFile(file).find("name=\"Warm Pad\""), std::string::npos);
    EXPECT_STREQ(editor->patchCopy.name, "Warm Pad");
    EXPECT_FALSE(editor->presetBinding->dirtyMark);
    EXPECT_EQ(editor->presetBinding->getValueAsString(), "Warm Pad");
    const auto sent = drainToAudio();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, ToAudio::SET_PATCH_NAME);
    EXPECT_STREQ(sent[0].text, "Warm Pad");
    EXPECT_NE(sent[0].text, editor->patchCopy.name); // outlives the editor
    // The clean mark follows the name in the same save, so the engine's dirty flag clears as well.
    EXPECT_EQ(kindsAndIds({sent[1]}), (std::vector<P>{{ToAudio::MARK_CLEAN, 1}}));

    // Back to Init first, so the 12 can only return from the file.
    editor->presetManager->loadInit(editor->patchCopy, editor->mainToAudio, editor->names);
    editor->loadFromFile(file);
    EXPECT_FLOAT_EQ(editor->patchCopy.paramMap.at(500)->value, 12.f);
    EXPECT_STREQ(editor->patchCopy.name, "Warm Pad");
}

TEST_F(EditorTest, AFailedSaveKeepsNameAndMark)
{
    open();
    roundTrip();
    // Name and mark are set before the failed save to show that both survive it.
    editor->setPatchNameTo("Keep Me");
    editor->presetBinding->dirtyMark = true;
    drainToAudio();
    testing::internal::CaptureStdout();
    // The folder does not exist, so the write fails and the save returns false.
    EXPECT_FALSE(editor->saveToFile(home.path / "no-such-folder" / "x.plenx"));
    const auto log = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(editor->patchCopy.name, "Keep Me");
    EXPECT_TRUE(editor->presetBinding->dirtyMark);
    EXPECT_TRUE(drainToAudio().empty());
    EXPECT_NE(log.find("Unable to save patch"), std::string::npos);
    // The dialog is looked for only after queued messages have run.
    ovk::jucegui::test::pumpMessages();
    ASSERT_GT(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0); // the user is told
    const auto told = juce::ModalComponentManager::getInstance()->getModalComponent(0)->getDescription();
    // The dialog's description carries the system's reason for the failure, not just that it
    // failed.
    EXPECT_TRUE(told.contains("No such file or directory")) << "and why: " << told;
    // Closed so later steps and tests start with no modal component.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}

TEST_F(EditorTest, ASaveTheEngineCannotHearOfChangesNothing)
{
    open();
    roundTrip();
    editor->setPatchNameTo("Keep Me");
    // An edit to parameter 2, round-tripped, so both the copy and the engine are dirty before any
    // save.
    editor->setAndSendParamValue(2, 0.25f);
    roundTrip();
    ASSERT_TRUE(editor->presetBinding->dirtyMark);
    ASSERT_TRUE(engine->patch.dirty);
    auto *modal = juce::ModalComponentManager::getInstance();
    const auto file = editor->presetManager->userPatchesPath / "New Name.plenx";

    struct Case
    {
        const char *what;
        std::function<void()> fill;
    };
    // Two ways the engine could not hear the save's name and clean mark; the cases run in order,
    // and the name store stays full after the second.
    const Case cases[]{
        // Room for the name but not for the clean mark.
        {"queue with room for one message",
         [&] {
             // Filled with default messages until one slot is left: the name message would fit,
             // the clean mark would not.
             while (engine->mainToAudio.freeSpace() > 1)
                 engine->mainToAudio.push(ToAudio{});
         }},
        {"name store full",
         [&] {
             // Fills the engine's name store so the new name has nowhere to be kept.
             while (engine->names.hasRoom())
                 engine->names.keep("held");
         }},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        c.fill();
        // Measured after filling, so the check below catches any message the save would queue.
        const auto room = engine->mainToAudio.freeSpace();
        testing::internal::CaptureStdout();
        // The save must refuse before writing: no file appears and the queue keeps its room.
        EXPECT_FALSE(editor->saveToFile(file));
        const auto log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("Patch not saved to"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(engine->mainToAudio.freeSpace(), room) << "nothing queued";
        ovk::jucegui::test::pumpMessages();
        EXPECT_GT(modal->getNumModalComponents(), 0); // the user is told
        modal->cancelAllModalComponents();
        ovk::jucegui::test::pumpMessages();

        // The filler is thrown away unapplied; the round trip after it shows both sides still
        // carry the old name and the dirty flag.
        drainToAudio(); // what filled the queue, unapplied
        roundTrip();
        EXPECT_STREQ(editor->patchCopy.name, "Keep Me");
        EXPECT_TRUE(editor->presetBinding->dirtyMark);
        EXPECT_STREQ(engine->patch.name, "Keep Me");
        EXPECT_TRUE(engine->patch.dirty);
    }
}

TEST_F(EditorTest, ARefusedPatchFileChangesNothingFromTheSelectorOrLoadPatch)
{
    // Three kinds of file the loader must refuse: text that is not XML, a valid patch with 100
    // nested elements inside params, and one padded past Patch::maxTextBytes.
    std::string nested = Patch{}.toState();
    for (int i = 0; i < 100; ++i)
        nested.insert(nested.find("</params>"), "<a>");
    std::string huge = Patch{}.toState();
    // Patch::maxTextBytes spaces on top of a valid patch push the text past that limit.
    huge.insert(huge.find("</params>"), Patch::maxTextBytes, ' ');
    const std::vector<std::pair<std::string, std::string>> files{
        {"Not A Patch", "this is not XML"},
        {"Nested Too Deeply", nested},
        {"Too Large", huge},
    };
    for (const auto &[name, text] : files)
        home.write("Documents/Plenna/Patches/" + name + ".plenx", text);
    fs::create_directories(home.path / "Documents");
    open();
    roundTrip();
    editor->setPatchNameTo("Unsaved Sound");
    // Leaves an edited, dirty patch in place, which a refused load must not touch.
    editor->setAndSendParamValue(2, 0.25f);
    roundTrip();
    ASSERT_TRUE(editor->presetBinding->dirtyMark);
    drainToAudio();
    // Snapshots of both patches and of the selector, compared after every refused load.
    const auto engineBefore = engine->patch.toState();
    const auto copyBefore = editor->patchCopy.toState();
    const auto positionBefore = editor->presetBinding->getValue();
    const auto shownBefore = editor->presetBinding->getValueAsString();
    ASSERT_EQ(shownBefore, "Unsaved Sound");
    auto *modal = juce::ModalComponentManager::getInstance();
    const auto &pm = *editor->presetManager;

    for (const auto &[name, text] : files)
    {
        const auto relative = fs::path(name + ".plenx");
        const auto listed = std::find(pm.userPatches.begin(), pm.userPatches.end(), relative);
        ASSERT_NE(listed, pm.userPatches.end()) << name;
        // Selector positions run Init at 0, the factory patches from 1 to their count, then the
        // user patches: a file at index i of the user list sits at factory count + 1 + i.
        const int position = (int)pm.factoryPatchList.size() + 1 + (int)(listed - pm.userPatches.begin());
        const std::pair<const char *, std::function<void()>> ways[]{
            {"the selector", [&] { editor->presetBinding->setValueFromGUI(position); }},
            {"Load Patch", [&] { editor->loadFromFile(pm.userPatchesPath / relative); }},
        };
        // Each file is tried through the selector and through Load Patch, each attempt starting
        // with no dialog open.
        for (const auto &[way, load] : ways)
        {
            SCOPED_TRACE(name + " from " + way);
            ASSERT_EQ(modal->getNumModalComponents(), 0);
            testing::internal::CaptureStdout();
            // Standard error is captured as well and thrown away; only standard output is checked.
            testing::internal::CaptureStderr();
            load();
            const auto log = testing::internal::GetCapturedStdout();
            testing::internal::GetCapturedStderr();
            EXPECT_NE(log.find("Patch not loaded from"), std::string::npos) << log;
            EXPECT_TRUE(drainToAudio().empty()) << "nothing reaches the engine";
            ovk::jucegui::test::pumpMessages();
            EXPECT_GT(modal->getNumModalComponents(), 0); // the user is told
            modal->cancelAllModalComponents();
            ovk::jucegui::test::pumpMessages();

            // After a round trip both sides must match their snapshots exactly, still dirty and at
            // the same selector entry.
            roundTrip();
            EXPECT_EQ(engine->patch.toState(), engineBefore);
            EXPECT_TRUE(engine->patch.dirty);
            EXPECT_EQ(editor->patchCopy.toState(), copyBefore);
            EXPECT_TRUE(editor->presetBinding->dirtyMark);
            EXPECT_EQ(editor->presetBinding->getValue(), positionBefore);
            EXPECT_EQ(editor->presetBinding->getValueAsString(), shownBefore);
        }
    }
}

namespace
{
/** Item texts of a menu, sub-menus as "Name>" followed by their items indented. */
void listMenu(const juce::PopupMenu &m, std::vector<std::string> &out, const std::string &indent = "")
{
    // Separators become -, section headers get brackets, ticked items end in (ticked), and a
    // sub-menu's line ends in > with its items indented two more spaces.
    for (juce::PopupMenu::MenuItemIterator it(m); it.next();)
    {
        const auto &item = it.getItem();
        std::string text = item.isSeparator ? "-" : item.text.toStdString();
        if (item.isSectionHeader)
            text = "[" + text + "]";
        if (item.isTicked)
            text += " (ticked)";
        if (item.subMenu)
        {
            out.push_back(indent + text + ">");
            listMenu(*item.subMenu, out, indent + "  ");
        }
        else
        {
            out.push_back(indent + text);
        }
    }
}

bool contains(const std::vector<std::string> &v, const std::string &s)
{
    // Exact match of a whole line, indentation and ticks included.
    return std::find(v.begin(), v.end(), s) != v.end();
}

/** The item reached through sub-menus by its texts; null when there is none. */
const juce::PopupMenu::Item *itemAt(const juce::PopupMenu &m, const std::vector<std::string> &path, size_t depth = 0)
{
    // The first item whose text matches at this depth decides: if the path goes on and that item
    // has no sub-menu, the result is null even when a later item has the same text. The path must
    // not be empty.
    for (juce::PopupMenu::MenuItemIterator it(m); it.next();)
    {
        const auto &item = it.getItem();
        if (item.text.toStdString() != path[depth])
            continue;
        if (depth + 1 == path.size())
            return &item;
        return item.subMenu ? itemAt(*item.subMenu, path, depth + 1) : nullptr;
    }
    return nullptr;
}
} // namespace

TEST_F(EditorTest, MainMenuHasItsEntriesAndTicks)
{
    // The contents do not matter here: the menu lists user patches by file name and folder alone.
    home.write("Documents/Plenna/Patches/A.plenx", "x");
    home.write("Documents/Plenna/Patches/Bass/Deep.plenx", "x");
    home.write("Documents/Plenna/Patches/Bass/Fat.plenx", "x");
    home.write("Documents/Plenna/Patches/Pads/Soft.plenx", "x");
    fs::create_directories(home.path / "Documents");
    open();
    // Zoom is set first so the 110% entry shows ticked.
    editor->setZoomFactor(1.1f);
    std::vector<std::string> items;
    listMenu(editor->mainMenu(), items);

    std::vector<std::string> top;
    // Top-level lines are the ones without leading indentation.
    for (const auto &s : items)
        if (s.rfind("  ", 0) != 0)
            top.push_back(s);
    EXPECT_EQ(top, (std::vector<std::string>{"[Main Menu]", "-", "Factory Presets>", "User Presets>", "-",
                                             "Reset to Init", "Reset>", "Randomize>", "-", "Load Patch",
                                             "Save Patch", "-", "User Interface>", "Filter Configuration>",
                                             "-", "Read the Manual", "Get the Source"}));

    auto from = std::find(items.begin(), items.end(), "User Presets>");
    // The seven lines after User Presets: loose files first, then a separator, then one sub-menu
    // per folder with its patches.
    std::vector<std::string> user(from + 1, from + 8);
    EXPECT_EQ(user, (std::vector<std::string>{"  A", "  -", "  Bass>", "    Deep", "    Fat", "  Pads>",
                                              "    Soft"}));

    EXPECT_TRUE(contains(items, "    Dirtifier"));
    EXPECT_TRUE(contains(items, "  Zoom 110% (ticked)"));
    EXPECT_TRUE(contains(items, "  Zoom 100%"));
    EXPECT_TRUE(contains(items, "  Use Full Graphics (ticked)"));
    EXPECT_TRUE(contains(items, "  Dark Mode (ticked)"));
    EXPECT_TRUE(contains(items, "  Light Mode"));
    EXPECT_TRUE(contains(items, "  Activate Debug Log"));
    EXPECT_TRUE(contains(items, "  Single List (ticked)"));
    EXPECT_TRUE(contains(items, "  Four-Way, Hide Unused"));
}

TEST_F(EditorTest, KnobMenusHoldLabelTypeInDefaultAndTheHostsItemsAfterASeparator)
{
    namespace jcmp = ovk::jucegui::components;
    open();
    roundTrip();
    const auto &p = editor->patchCopy;
    struct Case
    {
        const char *where;
        uint32_t id;
        bool hostItems;
    };
    const Case cases[]{
        {"filter 1 cutoff", p.filterNodes[0].cutoff.meta.id, true},
        {"filter 2 resonance", p.filterNodes[1].resonance.meta.id, false},
        {"routing mix", p.routingNode.mix.meta.id, true},
        {"step LFO 2 rate", p.stepLfoNodes[1].rate.meta.id, false},
        {"step LFO 1 depth to filter 1 cutoff", p.stepLfoNodes[0].toF1Cutoff.meta.id, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.where);
        // Set per case: the host's items appear only when the host offers the context-menu
        // extension as the menu is built.
        fake.offersContextMenu = c.hostItems;
        fake.performed.clear();
        auto *knob = dynamic_cast<jcmp::ContinuousParamEditor *>(editor->componentByParamId.at(c.id).getComponent());
        ASSERT_NE(knob, nullptr);
        ASSERT_TRUE(knob->source);
        auto &param = *editor->patchCopy.paramMap.at(c.id);
        const auto menu = editor->menuForContinuous(*knob);

        std::vector<std::string> items;
        listMenu(menu, items);
        // Header with the parameter's label, separator, an empty-text entry holding the type-in,
        // separator, Set to Default.
        std::vector<std::string> expected{"[" + knob->source->getLabel() + "]", "-", "", "-", "Set to Default"};
        if (c.hostItems)
        {
            expected.push_back("-");
            expected.push_back("Automate");
        }
        EXPECT_EQ(items, expected);

        std::vector<const juce::PopupMenu::Item *> entries;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            entries.push_back(&it.getItem());
        ASSERT_EQ(entries.size(), expected.size());
        ASSERT_TRUE(entries[2]->customComponent) << "the type-in";
        int w = 0, h = 0;
        entries[2]->customComponent->getIdealSize(w, h);
        // The type-in field asks for 180 by 22 pixels.
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(180, 22));

        // Set to Default: one edit of this parameter reaching the engine.
        const float away = param.meta.defaultVal == param.meta.maxVal ? param.meta.minVal : param.meta.maxVal;
        param.value = away;
        drainToAudio();
        // Entry 4 is Set to Default; its action must queue one edit of this parameter carrying the
        // default value.
        entries[4]->action();
        EXPECT_FLOAT_EQ(param.value, param.meta.defaultVal);
        const auto sent = drainToAudio();
        ASSERT_FALSE(sent.empty());
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const ToAudio &m) {
            return m.kind == ToAudio::EDIT_PARAM && m.id == c.id && m.value == param.meta.defaultVal;
        }));

        if (c.hostItems)
        {
            // The last entry is the host's Automate; performing it must report a parameter target
            // with this id and action 7.
            entries.back()->action();
            EXPECT_EQ(fake.performed, (std::vector<std::tuple<uint32_t, clap_id, clap_id>>{
                                          {CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, c.id, 7}}));
        }
    }
}

TEST_F(EditorTest, ARightClickOnAKnobOpensItsMenuInTheEditorUnlessTheKnobIsDisabled)
{
    namespace jcmp = ovk::jucegui::components;
    open();
    roundTrip();
    auto *knob = dynamic_cast<jcmp::ContinuousParamEditor *>(editor->componentByParamId.at(500).getComponent());
    ASSERT_NE(knob, nullptr);
    for (bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        // Enabled first, then disabled, on the same knob.
        knob->setEnabled(enabled);
        const int children = editor->getNumChildComponents();
        const auto at = knob->getLocalBounds().getCentre().toFloat();
        knob->mouseDown(ovk::jucegui::test::mouseEvent(*knob, at, juce::ModifierKeys::rightButtonModifier));
        knob->mouseUp(ovk::jucegui::test::mouseEvent(*knob, at, juce::ModifierKeys::rightButtonModifier));
        // The menu opens inside the editor, its parent component (waited for, as on a
        // loaded machine it may take a few messages).
        if (enabled)
        {
            EXPECT_TRUE(ovk::jucegui::test::pumpUntil([&] { return editor->getNumChildComponents() > children; }))
                << "the menu never opened";
        }
        ovk::jucegui::test::pumpMessages();
        // An enabled knob adds exactly one child, its menu; a disabled one adds none.
        EXPECT_EQ(editor->getNumChildComponents(), children + (enabled ? 1 : 0));
        // Closes any menu and waits for the child count to drop back, so the next pass starts from
        // the same count.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE(ovk::jucegui::test::pumpUntil([&] { return editor->getNumChildComponents() == children; }))
            << "the menu never closed";
    }
}

/** The menu type-in field shown somewhere inside c, if any. */
static MenuValueTypein *shownTypein(juce::Component &c)
{
    // Depth first through every child of c, returning the first visible type-in found.
    for (auto *child : c.getChildren())
    {
        if (auto *t = dynamic_cast<MenuValueTypein *>(child); t && t->isVisible())
            return t;
        if (auto *t = shownTypein(*child))
            return t;
    }
    return nullptr;
}

TEST_F(EditorTest, AKnobMenuOpenWhenTheEditorAndJuceGoLeavesNothingBehind)
{
    namespace jcmp = ovk::jucegui::components;
    open();
    roundTrip();
    auto *knob = dynamic_cast<jcmp::ContinuousParamEditor *>(editor->componentByParamId.at(500).getComponent());
    ASSERT_NE(knob, nullptr);
    const auto at = knob->getLocalBounds().getCentre().toFloat();
    knob->mouseDown(ovk::jucegui::test::mouseEvent(*knob, at, juce::ModifierKeys::rightButtonModifier));
    knob->mouseUp(ovk::jucegui::test::mouseEvent(*knob, at, juce::ModifierKeys::rightButtonModifier));
    // The menu, with its type-in field, is shown at once.
    ASSERT_NE(shownTypein(*editor), nullptr);
    // The host closes the editor and unloads JUCE before its loop turns again: what the
    // field left for later must go too, or LeakSanitizer reports it at exit.
    editor.reset();
    // The test needs restartJuce to report success once the editor and its open menu are gone.
    EXPECT_TRUE(ovk::jucegui::test::restartJuce());
}

TEST_F(EditorTest, MainMenuActionsSwitchTheLookAndLoadPatches)
{
    namespace jstl = ovk::jucegui::style;
    open();
    roundTrip();
    float reportedZoom = 0.f;
    // Records the zoom the editor reports, checked by the zoom cases below.
    editor->onZoomChanged = [&](float z) { reportedZoom = z; };
    auto &cutoff = editor->patchCopy.paramMap.at(500)->value;
    const float cutoffDefault = editor->patchCopy.paramMap.at(500)->meta.defaultVal;
    // A user patch to load, told apart by its cutoff.
    fs::create_directories(editor->presetManager->userPatchesPath / "Bass");
    cutoff = 12.f;
    // Saved with cutoff 12 under Bass, so the Bass/Deep entry can be told from Init by its cutoff.
    ASSERT_TRUE(editor->saveToFile(editor->presetManager->userPatchesPath / "Bass" / "Deep.plenx"));
    // Back to Init and round-tripped, so later cutoff checks prove the load and not the save.
    editor->presetManager->loadInit(editor->patchCopy, editor->mainToAudio, editor->names);
    roundTrip();
    ASSERT_FLOAT_EQ(cutoff, cutoffDefault);

    /** The engine takes what the editor sent; its patch then carries this name and cutoff. */
    auto engineHas = [this](const char *name, float value) {
        engine->processUIQueue(nullptr);
        EXPECT_STREQ(engine->patch.name, name);
        EXPECT_FLOAT_EQ(engine->patch.paramMap.at(500)->value, value);
        // idle then takes the engine's answers before the next case.
        editor->idle();
    };
    // With Init at 0, the last factory patch sits at the factory count and the one user patch one
    // past it.
    const int lastFactory = (int)editor->presetManager->factoryPatchList.size();
    struct Case
    {
        std::vector<std::string> path;
        std::function<void()> check;
    };
    // Cases run in order and each starts from the state the one before left: Dark after Light, 75%
    // after 150%, the graphics modes stepping 2, 1, 0, then three loads.
    const std::vector<Case> cases{
        {{"User Interface", "Light Mode"},
         [&] {
             EXPECT_TRUE(editor->lightSkin);
             EXPECT_EQ(editor->style(), jstl::StyleSheet::getBuiltInStyleSheet(jstl::StyleSheet::LIGHT));
             // The menu choice is also stored as a user default, here as 1.
             EXPECT_EQ(editor->readMenuDefault(Defaults::useLightSkin), 1);
         }},
        {{"User Interface", "Dark Mode"},
         [&] {
             EXPECT_FALSE(editor->lightSkin);
             EXPECT_EQ(editor->style(), jstl::StyleSheet::getBuiltInStyleSheet(jstl::StyleSheet::DARK));
             EXPECT_EQ(editor->readMenuDefault(Defaults::useLightSkin), 0);
         }},
        {{"User Interface", "Zoom 150%"},
         [&] {
             EXPECT_FLOAT_EQ(editor->zoomFactor, 1.5f);
             EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(1.5f));
             EXPECT_FLOAT_EQ(reportedZoom, 1.5f);
             EXPECT_EQ(editor->readMenuDefault(Defaults::zoomLevel), 150);
         }},
        {{"User Interface", "Zoom 75%"},
         [&] {
             EXPECT_FLOAT_EQ(editor->zoomFactor, 0.75f);
             EXPECT_FLOAT_EQ(reportedZoom, 0.75f);
         }},
        {{"User Interface", "Use Minimal Graphics"},
         [&] {
             EXPECT_EQ(editor->graphicsMode, 2);
             EXPECT_EQ(editor->readMenuDefault(Defaults::useLowCpuGraphics), 2);
         }},
        {{"User Interface", "Use Reduced Graphics"}, [&] { EXPECT_EQ(editor->graphicsMode, 1); }},
        {{"User Interface", "Use Full Graphics"}, [&] { EXPECT_EQ(editor->graphicsMode, 0); }},
        {{"Filter Configuration", "Four-Way, Hide Unused"},
         [&] { EXPECT_EQ(editor->readMenuDefault(Defaults::modelConfigMode), 2); }},
        {{"Factory Presets", "Sweeps", "K35 LPF"},
         [&] {
             EXPECT_STREQ(editor->patchCopy.name, "K35 LPF");
             EXPECT_EQ(editor->presetBinding->getValue(), lastFactory);
             // cutoff is the copy's value after the load; the engine must hold the same.
             engineHas("K35 LPF", cutoff);
         }},
        {{"User Presets", "Bass", "Deep"},
         [&] {
             EXPECT_STREQ(editor->patchCopy.name, "Deep");
             EXPECT_FLOAT_EQ(cutoff, 12.f);
             EXPECT_EQ(editor->presetBinding->getValue(), lastFactory + 1);
             engineHas("Deep", 12.f);
         }},
        {{"Reset to Init"},
         [&] {
             EXPECT_STREQ(editor->patchCopy.name, "Init");
             EXPECT_FLOAT_EQ(cutoff, cutoffDefault);
             EXPECT_EQ(editor->presetBinding->getValue(), 0);
             engineHas("Init", cutoffDefault);
         }},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.path.back());
        // A fresh menu each case, built from the current state, so its actions see what the case
        // before changed.
        const auto menu = editor->mainMenu();
        const auto *item = itemAt(menu, c.path);
        ASSERT_TRUE(item && item->action);
        item->action();
        c.check();
    }
}

TEST_F(EditorTest, DefaultsOutsideTheirMenusFallBack)
{
    struct Case
    {
        const char *zoom, *skin, *graphics;
        float zoomFactor;
        bool light;
        // 125, 1 and 2 are valid and used as stored; 7, 5 and -1 lie outside their menus and fall
        // back to 100%, dark and full graphics (0); 150, 0 and 1 are valid again.
        int graphicsMode;
    } cases[]{{"125", "1", "2", 1.25f, true, 2}, {"7", "5", "-1", 1.f, false, 0}, {"150", "0", "1", 1.5f, false, 1}};
    for (const auto &c : cases)
    {
        writeDefaults(std::string("  <default key=\"useLightSkin\" value=\"") + c.skin + "\" type=\"2\"/>\n" +
                      "  <default key=\"zoomLevel\" value=\"" + c.zoom + "\" type=\"2\"/>\n" +
                      "  <default key=\"useLowCpuGraphics\" value=\"" + c.graphics + "\" type=\"2\"/>\n");
        open();
        EXPECT_FLOAT_EQ(editor->zoomFactor, c.zoomFactor) << c.zoom;
        EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(c.zoomFactor));
        // Zoom acts through the transform; the editor's own size stays the logical 960 by 693.
        EXPECT_EQ(editor->getWidth(), 960);
        EXPECT_EQ(editor->getHeight(), 693);
        EXPECT_EQ(editor->lightSkin, c.light) << c.skin;
        EXPECT_EQ(editor->graphicsMode, c.graphicsMode) << c.graphics;
        // Reset before the next case rewrites the defaults and opens a new editor that reads them.
        editor.reset();
    }
}

TEST_F(EditorTest, ZoomIsStoredAndReportedToThePlugin)
{
    open();
    float reported = 0.f;
    editor->onZoomChanged = [&](float z) { reported = z; };
    editor->setZoomFactor(0.9f);
    EXPECT_FLOAT_EQ(reported, 0.9f);
    // 0.9 is stored in the defaults file as the percentage 90.
    EXPECT_NE(readFile(editor->presetManager->userPath / "PlennaUserDefaults.xml").find("value=\"90\""),
              std::string::npos);
}

TEST_F(EditorTest, SwapFiltersExchangesValuesModelsAndTellsTheHost)
{
    open();
    drainToAudio();
    auto &f = editor->patchCopy.filterNodes;
    f[0].cutoff.value = 40.f;
    f[1].cutoff.value = 10.f;
    // Distinct cutoffs, a model on filter 1 only, and a step LFO amount to filter 1, so each
    // swapped part can be traced.
    f[0].filterModel = ovk::filtersplusplus::FilterModel::K35;
    editor->patchCopy.stepLfoNodes[0].toF1Cutoff.value = 5.f;
    const int flushes = fake.flushes;

    editor->swapFilters(false);
    EXPECT_FLOAT_EQ(f[0].cutoff.value, 10.f);
    EXPECT_FLOAT_EQ(f[1].cutoff.value, 40.f);
    EXPECT_EQ(f[1].filterModel, ovk::filtersplusplus::FilterModel::K35);
    auto sent = drainToAudio();
    // A plain swap sends 32 messages, the last two a filter setup and one with id 1, and asks for
    // one flush.
    ASSERT_EQ(sent.size(), 32u);
    EXPECT_EQ(sent[30].kind, ToAudio::SET_FILTER_SETUP);
    EXPECT_EQ(sent[31].id, 1u);
    EXPECT_EQ(fake.flushes, flushes + 1);

    editor->swapFilters(true);
    // Swapping with true sends 48 messages more than without, and moves the step LFO's filter 1
    // amount of 5 over to filter 2.
    EXPECT_EQ(drainToAudio().size(), 32u + 48u);
    EXPECT_FLOAT_EQ(editor->patchCopy.stepLfoNodes[0].toF2Cutoff.value, 5.f);
}

TEST_F(EditorTest, DebugToggleAlternates)
{
    testing::internal::CaptureStdout();
    // Each call flips the state and returns the new one, starting here from off.
    EXPECT_TRUE(PluginEditor::toggleDebug());
    EXPECT_FALSE(PluginEditor::toggleDebug());
    EXPECT_TRUE(PluginEditor::toggleDebug());
    const auto log = testing::internal::GetCapturedStdout();
    size_t n = 0;
    for (size_t p = log.find("Started debug session"); p != std::string::npos; p = log.find("Started debug session", p + 1))
        n++;
    // Across the three calls the log holds the start line three times.
    EXPECT_EQ(n, 3u);
    // A fourth call leaves debug off, as it was before the test.
    PluginEditor::toggleDebug();
}

TEST_F(EditorTest, TooltipSitsBelowOrAboveAndInsideTheWindow)
{
    open();
    juce::Component c;
    editor->addAndMakeVisible(c);
    PatchContinuous src(*editor, 500);
    // Fills the tooltip from the cutoff binding, which gives its title and size before any
    // placing.
    editor->updateTooltip(&src);
    const int tw = editor->toolTip->getWidth(), th = editor->toolTip->getHeight();
    EXPECT_EQ(editor->toolTip->tooltipTitle, "Cutoff 1");

    c.setBounds(100, 100, 40, 40);
    editor->showTooltipOn(&c);
    // Below the control, left-aligned: y 100 + 40 = 140.
    EXPECT_EQ(editor->toolTip->getPosition(), juce::Point<int>(100, 140));
    EXPECT_TRUE(editor->toolTip->isVisible());

    c.setBounds(940, 660, 20, 20); // bottom right: above, ending 3 short of the control's right
    editor->showTooltipOn(&c);
    EXPECT_EQ(editor->toolTip->getPosition(), juce::Point<int>(960 - tw - 3, 660 - th - 3));
    editor->hideTooltip();
    EXPECT_FALSE(editor->toolTip->isVisible());
}

namespace
{
juce::Image snapshot(PluginEditor &ed, float zoom, const fs::path &file)
{
    // Rendered at the zoom's scale, so the image is zoom times the editor's logical size.
    auto img = ed.createComponentSnapshot(ed.getLocalBounds(), true, zoom);
    fs::create_directories(file.parent_path());
    juce::File out(file.string());
    // Deleted first because JUCE's FileOutputStream writes at the end of an existing file.
    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat().writeImageToStream(img, stream);
    return img;
}

/** Where a component of the editor lies in a snapshot of the editor taken at `zoom`. */
juce::Rectangle<int> inSnapshot(PluginEditor &ed, juce::Component &c, float zoom)
{
    // Bounds in editor coordinates, scaled by the zoom and rounded outward to whole pixels.
    return ed.getLocalArea(&c, c.getLocalBounds()).toFloat().transformedBy(juce::AffineTransform::scale(zoom))
        .getSmallestIntegerContainer();
}
} // namespace

TEST_F(EditorTest, Screenshots)
{
    const fs::path dir = fs::path(PLENNA_TEST_OUTPUT_DIR) / "editor-screenshots";
    for (int skin = 0; skin < 2; ++skin)
    {
        // The skin comes from the defaults file read at opening, 0 dark and 1 light.
        writeDefaults("  <default key=\"useLightSkin\" value=\"" + std::to_string(skin) + "\" type=\"2\"/>\n");
        open();
        roundTrip();
        // Selector position 5, a factory patch, so the picture shows a loaded preset rather than
        // Init.
        editor->presetBinding->setValueFromGUI(5);
        roundTrip();
        FromAudio vu{};
        vu.kind = FromAudio::VU_LEVELS;
        vu.value = 0.6f;
        // The right level is above 1.
        vu.value2 = 1.3f;
        engine->audioToUi.push(vu);
        // The response curves arrive from their workers a frame or two later.
        ASSERT_TRUE(plenna_screens::curvesArrive(*editor)) << "the response curves never arrived";
        ASSERT_EQ(editor->lightSkin, skin == 1);
        const auto &sheet = *editor->style();
        const auto stroke = sheet.getColour(ovk::jucegui::components::base_styles::BaseLabel::styleClass,
                                            ovk::jucegui::components::base_styles::BaseLabel::labelcolor);
        for (float zoom : {1.f, 1.5f})
        {
            // Zoomed as the user zooms, so the curves are drawn at the screen's resolution.
            editor->setZoomFactor(zoom);
            const auto name = std::string(skin ? "light" : "dark") + "-" + std::to_string((int)(zoom * 100)) + ".png";
            const auto image = snapshot(*editor, zoom, dir / name);
            EXPECT_TRUE(fs::exists(dir / name));
            // 960 logical pixels times the zoom, rounded: 960 at 100%, 1440 at 150%.
            ASSERT_EQ(image.getWidth(), juce::roundToInt(960 * zoom));
            // The skin's colours must dominate the image, with 0.25 as the threshold given to the
            // check.
            plenna_screens::expectSkinDominates(image, sheet, 0.25, name);
            // Each visible top-level child except the tooltip must have drawn something inside its
            // own area.
            for (auto *panel : editor->getChildren())
                if (panel->isVisible() && panel != editor->toolTip.get())
                    plenna_screens::expectDrawnIn(image, inSnapshot(*editor, *panel, zoom),
                                                  name + " " + panel->getTitle().toStdString());
            // Each filter's curve must show in the label colour inside its area shrunk by 2
            // pixels.
            for (auto &f : editor->filterPanels)
                plenna_screens::expectCurveIn(image, inSnapshot(*editor, *f->curve, zoom).reduced(2), stroke,
                                              name + " " + f->getTitle().toStdString());
        }
        // Reset so the second skin opens a new editor from rewritten defaults.
        editor.reset();
    }
}

TEST_F(EditorTest, TypeInSetsClampedValuesAsOneGesture)
{
    open();
    juce::Component panel;
    std::unique_ptr<ovk::jucegui::components::Knob> knob;
    std::unique_ptr<PatchContinuous> binding;
    createComponent(*editor, panel, *editor->patchCopy.paramMap.at(501), knob, binding);
    drainToAudio();
    auto &res = editor->patchCopy.paramMap.at(501)->value;

    struct Case
    {
        const char *typed;
        float expected;
        size_t messages; // begin, the edit if any, end
    } cases[]{{"50", 0.5f, 3},
              // No finite number: refused, the value stays (it would go to an end of the range).
              {"inf", 0.5f, 2},
              {"-1e400 %", 0.5f, 2},
              {" nan", 0.5f, 2},
              {"", binding->getDefaultValue(), 3},
              {"garbage", binding->getDefaultValue(), 2}};
    // Cases share the knob and run in order: the empty text resets to the default, and garbage,
    // being refused, leaves that default in place, hence its expected value.
    for (const auto &c : cases)
    {
        // A new type-in per case, bound to the knob.
        MenuValueTypein typein(*editor, knob.get());
        typein.textEditor->setText(c.typed);
        typein.textEditorReturnKeyPressed(*typein.textEditor);
        auto sent = drainToAudio();
        ASSERT_EQ(sent.size(), c.messages) << c.typed;
        EXPECT_EQ(sent.front().kind, ToAudio::GESTURE_BEGIN);
        EXPECT_EQ(sent.back().kind, ToAudio::GESTURE_END);
        EXPECT_FLOAT_EQ(res, c.expected) << c.typed;
    }

    // Bound to a source alone (the step editor's form): the same gesture on the ring.
    MenuValueTypein typein(*editor, binding.get());
    typein.textEditor->setText("25");
    typein.textEditorReturnKeyPressed(*typein.textEditor);
    // The same three messages as through the knob, all for id 501.
    EXPECT_EQ(kindsAndIds(drainToAudio()),
              (std::vector<P>{{ToAudio::GESTURE_BEGIN, 501}, {ToAudio::EDIT_PARAM, 501}, {ToAudio::GESTURE_END, 501}}));
    EXPECT_FLOAT_EQ(res, 0.25f);

    MenuValueTypein escaped(*editor, knob.get());
    escaped.textEditor->setText("99");
    // Escape sends nothing, not even a gesture begin or end.
    escaped.textEditorEscapeKeyPressed(*escaped.textEditor);
    EXPECT_TRUE(drainToAudio().empty());
}

TEST_F(EditorTest, SelectorShowsNamesOutsideTheListsAsAnExtraEntry)
{
    open();
    auto &b = *editor->presetBinding;
    const int f = (int)editor->presetManager->factoryPatchList.size();
    // A name in neither list puts the selector at -1 and lowers its minimum to -1 to make room for
    // that entry.
    b.setStateForDisplayName("Somewhere Else");
    EXPECT_EQ(b.getValue(), -1);
    EXPECT_EQ(b.getMin(), -1);
    b.dirtyMark = true;
    EXPECT_EQ(b.getValueAsString(), "Somewhere Else");
    // With the dirty mark set the shown entry ends in a star; one past the last factory entry is
    // ERR, as no user patches exist here.
    EXPECT_EQ(b.getValueAsStringFor(4), "Effects/Phase Pad *");
    EXPECT_EQ(b.getValueAsStringFor(f + 1), "ERR");
    b.jog(-1); // wraps to the last entry and loads it
    EXPECT_EQ(b.getValue(), f);
    EXPECT_FALSE(b.dirtyMark);
    // The minimum goes back to 0 once the extra entry is gone.
    EXPECT_EQ(b.getMin(), 0);
}

TEST_F(EditorTest, SelectorSetByTextOutsideItsRangeLoadsNothing)
{
    // Through the selector's accessibility value, as a screen reader or a host's
    // generic interface would set it: a load there would drop the user's edits.
    open();
    roundTrip();
    auto &b = *editor->presetBinding;
    b.jog(1);
    roundTrip();
    ASSERT_EQ(b.getValue(), 1);
    auto &cutoff = editor->patchCopy.paramMap.at(500)->value;
    cutoff = 7.f;
    b.dirtyMark = true;
    drainToAudio();
    const auto handler = editor->presetButton->createAccessibilityHandler();
    auto *value = handler->getValueInterface();
    ASSERT_NE(value, nullptr);
    // Texts above the range, below it, huge either way, and one past the maximum.
    for (const std::string &text : {std::string("999"), std::string("-1"), std::string("1e12"),
                                    std::string("-1e12"), std::to_string(b.getMax() + 1)})
    {
        value->setValueAsString(text);
        EXPECT_EQ(b.getValue(), 1) << text;
        EXPECT_FLOAT_EQ(cutoff, 7.f) << text;
        EXPECT_TRUE(b.dirtyMark) << text;
        EXPECT_STREQ(editor->patchCopy.name, "Dirtifier") << text;
        // Nothing at all is queued for the engine by a refused text.
        EXPECT_TRUE(kindsAndIds(drainToAudio()).empty()) << text;
    }
    // Inside the range it loads, so the texts above were refused for their position alone.
    value->setValueAsString("2");
    // Position 2 loads, and the load clears the dirty mark.
    EXPECT_EQ(b.getValue(), 2);
    EXPECT_FALSE(b.dirtyMark);
}

TEST_F(EditorTest, LightSkinDarkensThePresetSelector)
{
    writeDefaults("  <default key=\"useLightSkin\" value=\"1\" type=\"2\"/>\n");
    open();
    namespace bs = ovk::jucegui::components::base_styles;
    auto sheet = editor->style();
    EXPECT_EQ(sheet, ovk::jucegui::style::StyleSheet::getBuiltInStyleSheet(
                         ovk::jucegui::style::StyleSheet::LIGHT));
    // The selector's fill is the base background darkened by 0.3, and its label font is 18 high.
    EXPECT_EQ(sheet->getColour(PatchMenu::styleClass, bs::PushButton::fill),
              sheet->getColour(bs::Base::styleClass, bs::Base::background).darker(0.3f));
    EXPECT_FLOAT_EQ(sheet->getFont(PatchMenu::styleClass, bs::BaseLabel::labelfont).getHeight(), 18.f);
}

TEST_F(EditorTest, OpeningAndClosingTenTimesLeavesNothingBehind)
{
    auto threads = [] {
        // One entry per thread of this process in /proc/self/task.
        return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator{});
    };
    // A first open and close before counting, so whatever the first editor starts and leaves
    // running is already in the baseline.
    open();
    editor.reset();
    ovk::jucegui::test::pumpMessages();
    drainToAudio();
    const auto before = threads();
    size_t attached = 0, detached = 0;
    for (int i = 0; i < 10; ++i)
    {
        open();
        editor->idle();
        editor.reset();
        ovk::jucegui::test::pumpMessages();
        for (const auto &m : drainToAudio())
            if (m.kind == ToAudio::EDITOR_ATTACHED)
                (m.id ? attached : detached)++;
    }
    // Ten cycles must leave the thread count unchanged and send exactly one attach and one detach
    // each.
    EXPECT_EQ(threads(), before);
    EXPECT_EQ(attached, 10u);
    EXPECT_EQ(detached, 10u);
}

TEST_F(EditorTest, WebPagesOpenFixedAddresses)
{
    // A patch named like a command must not reach the launcher: only constant addresses do.
    home.write("bin/xdg-open", "#!/bin/sh\necho \"$@\" >> \"$HOME/opened\"\n");
    // A script named like the launcher; with PATH set to its folder alone it is the one run, and
    // it appends its arguments to opened in the home folder.
    fs::permissions(home.path / "bin/xdg-open", fs::perms::owner_all);
    plenna_test::ScopedEnv path("PATH", (home.path / "bin").c_str());
    open();
    // A patch name holding shell syntax, which must not end up on any command line.
    editor->setPatchNameTo("x; touch $HOME/pwned");
    auto menu = editor->mainMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == "Read the Manual" || it.getItem().text == "Get the Source")
            it.getItem().action();
    std::string opened;
    // Polls readFile until two lines have arrived, sleeping 20 ms between tries.
    EXPECT_TRUE(plenna_test::waitUntil(
        [&] {
            opened = readFile(home.path / "opened");
            return std::count(opened.begin(), opened.end(), '\n') >= 2;
        },
        [] { juce::Thread::sleep(20); }))
        << "the launcher ran fewer than twice: " << opened;
    // The two launches run as separate processes, in either order.
    EXPECT_EQ(opened.size(), std::string("https://quorvel.org/plenna/manual\nhttps://quorvel.org/plenna/source\n").size());
    EXPECT_NE(opened.find("https://quorvel.org/plenna/manual\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("https://quorvel.org/plenna/source\n"), std::string::npos) << opened;
    // The command in the patch name never ran.
    EXPECT_FALSE(fs::exists(home.path / "pwned"));
}

TEST_F(EditorTest, ModelChangesAndNamesAskForAFlush)
{
    // An inactive plug-in applies queued messages only in a flush; a save made
    // before that would store what the user no longer sees.
    open();
    drainToAudio();
    const int flushes = fake.flushes;
    editor->patchCopy.filterNodes[1].filterModel = ovk::filtersplusplus::FilterModel::Comb;
    // A filter model change and a rename, each asking for one flush.
    editor->pushFilterSetup(1);
    editor->setPatchNameTo("Renamed");
    EXPECT_EQ(fake.flushes, flushes + 2);
    const auto sent = drainToAudio();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind, ToAudio::SET_FILTER_SETUP);
    EXPECT_EQ(sent[0].filterModel, ovk::filtersplusplus::FilterModel::Comb);
    // The second message carries the new name.
    EXPECT_STREQ(sent[1].text, "Renamed");
}
