/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The editor's panels inside a real editor window on a real engine's rings,
// under Xvfb: what their edits put on the main-to-audio ring, their menus, the
// curve workers' lifetime, and screenshots of every panel in both skins.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "ovk/filtersplusplus/filter_payload.h"

#include "../presets/temp_home.h"
#include "ui/filter-curve.h"
#include "ui/filter-model-choices.h"
#include "ui/filter-panel.h"
#include "ui/patch-data-bindings.h"
#include "ui/plugin-editor.h"
#include "ui/preset-data-binding.h"
#include "ui/routing-panel.h"
#include "ui/step-editor.h"
#include "ui/steplfo-panel.h"
#include "curve_test_support.h"
#include "jucegui-test-support.h"
#include "screenshot-checks.h"

using namespace quorvel::plenna;
using namespace quorvel::plenna::ui;
using ToAudio = Engine::MainToAudioMsg;
namespace fpp = ovk::filtersplusplus;
namespace mc = quorvel::plenna::ui::model_choices;
namespace fs = std::filesystem;

namespace
{
/** A host with no extensions: the editor then skips its flush requests. */
clap_host_t bareHost()
{
    clap_host_t h{};
    h.clap_version = CLAP_VERSION;
    h.name = "panels-test";
    h.version = "1";
    // With no extension ever returned, the host offers the editor nothing to call;
    // request_callback does nothing.
    h.get_extension = [](const clap_host_t *, const char *) -> const void * { return nullptr; };
    h.request_callback = [](const clap_host_t *) {};
    return h;
}

juce::MouseEvent mouseAt(juce::Component &c, juce::Point<float> p, bool right = false, int clicks = 1)
{
    // Right chooses the right-button modifier, otherwise the left; clicks carries the click count,
    // 2 for a double click.
    const auto mods = right ? juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)
                            : juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    return ovk::jucegui::test::mouseEvent(c, p, mods, clicks, p);
}

/** Closes every open menu and lets JUCE delete its windows while the editor still exists. */
void dismissMenus()
{
    // dismissAllActiveMenus is called on every pump until it reports no menu left to close, so
    // pumping stops once the windows are gone or the wait gives up.
    EXPECT_TRUE(ovk::jucegui::test::pumpUntil([] { return !juce::PopupMenu::dismissAllActiveMenus(); }))
        << "a menu window outlived its dismissal";
}

/** The item texts of a menu in order, "--" for a separator, "# " before a section header. */
std::vector<std::string> itemTexts(const juce::PopupMenu &menu)
{
    std::vector<std::string> out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        auto &item = it.getItem();
        // Separators are tested first, so their text is never used.
        out.push_back(item.isSeparator ? std::string("--")
                                       : (item.isSectionHeader ? "# " : "") + item.text.toStdString());
    }
    return out;
}

/** Runs the action of the first item with this text. */
void choose(const juce::PopupMenu &menu, const std::string &text)
{
    // The action runs directly and no menu window opens; ASSERT_TRUE returns from the function
    // when the item has no action, and the return stops at the first item with that text, so FAIL
    // is reached only when none matches.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text.toStdString() == text)
        {
            ASSERT_TRUE(it.getItem().action) << text;
            it.getItem().action();
            return;
        }
    FAIL() << "no item " << text;
}

// Members are destroyed in reverse order, so even without TearDown the editor goes before the
// engine whose rings and names it holds.
struct PanelsTest : ::testing::Test
{
    plenna_test::TempHome home;
    clap_host_t host{bareHost()};
    std::unique_ptr<Engine> engine{std::make_unique<Engine>()};
    std::unique_ptr<PluginEditor> editor;

    void SetUp() override
    {
        engine->setSampleRate(48000.0);
        editor = std::make_unique<PluginEditor>(engine->audioToUi, engine->mainToAudio, engine->names, &host);
        // One exchange lets the engine answer the editor's startup requests, and draining then
        // discards whatever the editor sent while starting, so each test sees only its own
        // messages.
        roundTrip();
        drain();
    }
    void TearDown() override
    {
        editor.reset();
        // Pumping after the reset runs whatever the editor's destruction left queued on the
        // message thread.
        ovk::jucegui::test::pumpMessages();
    }

    void roundTrip()
    {
        // Both sides run on the test thread: the engine handles its UI queue with no host events,
        // then the editor's idle takes in what came back.
        engine->processUIQueue(nullptr);
        editor->idle();
    }
    std::vector<ToAudio> drain()
    {
        std::vector<ToAudio> out;
        // pop yields an empty value once the ring is empty, which ends the loop.
        while (auto m = engine->mainToAudio.pop())
            out.push_back(*m);
        return out;
    }
    FilterPanel &filter(int i) { return *editor->filterPanels[(size_t)i]; }
    StepLFOPanel &lfo(int i) { return *editor->stepLfoPanels[(size_t)i]; }
    // at throws for an id the patch copy lacks, which fails the test.
    Param &param(uint32_t id) { return *editor->patchCopy.paramMap.at(id); }

    /** Checks every edit lies inside its parameter's range and every gesture is closed once, in order. */
    void expectCompleteInRangeGestures(const std::vector<ToAudio> &msgs)
    {
        // open counts begun minus ended gestures per id; operator[] makes a first lookup 0, so a
        // first BEGIN finds 0 and passes, while a stray END finds 0 and fails its check for 1.
        std::map<uint32_t, int> open;
        for (const auto &m : msgs)
        {
            if (m.kind == ToAudio::GESTURE_BEGIN)
                EXPECT_EQ(open[m.id]++, 0) << "nested gesture on " << m.id;
            else if (m.kind == ToAudio::GESTURE_END)
                EXPECT_EQ(open[m.id]--, 1) << "end without begin on " << m.id;
            else if (m.kind == ToAudio::EDIT_PARAM)
            {
                EXPECT_EQ(open[m.id], 1) << "edit outside a gesture on " << m.id;
                const auto &meta = param(m.id).meta;
                EXPECT_GE(m.value, meta.minVal) << m.id;
                EXPECT_LE(m.value, meta.maxVal) << m.id;
            }
        }
        // After the whole sequence each id must be back to 0.
        for (auto [id, n] : open)
            EXPECT_EQ(n, 0) << "gesture left open on " << id;
    }

    void setModel(int f, fpp::FilterModel model, fpp::ModelConfig config)
    {
        // The patch copy is written directly and onModelChanged makes the panel refresh its
        // controls for the new model and configuration.
        editor->patchCopy.filterNodes[(size_t)f].filterModel = model;
        editor->patchCopy.filterNodes[(size_t)f].filterConfig = config;
        filter(f).onModelChanged();
    }


    // Both the snapshots and the geometry helpers below multiply by this factor, so pixel areas
    // and rows stay aligned with the written images.
    static constexpr float screenshotScale{1.5f};

    /** Writes the component at 1.5 times its size and checks that it is not blank. */
    juce::Image screenshot(juce::Component &c, const std::string &name)
    {
        const fs::path dir = fs::path(PLENNA_TEST_OUTPUT_DIR) / "panels";
        fs::create_directories(dir);
        auto image = c.createComponentSnapshot(c.getLocalBounds(), true, screenshotScale);
        juce::File file(juce::String((dir / (name + ".png")).string()));
        // juce::FileOutputStream appends to an existing file, so the old screenshot is deleted
        // first to be replaced rather than extended.
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(out.openedOk()) << name;
        juce::PNGImageFormat().writeImageToStream(image, out);
        plenna_screens::expectDrawnIn(image, image.getBounds(), name);
        return image;
    }

    /** The curve area of filter panel i in its screenshot. */
    juce::Rectangle<int> curveArea(int i)
    {
        auto &curve = *filter(i).curve;
        // The curve's bounds are mapped into the panel, scaled like the snapshot and shrunk by 3
        // pixels a side: a curve at (10, 20), 200 by 100, becomes (15, 30), 300 by 150, then (18,
        // 33), 294 by 144.
        return filter(i).getLocalArea(&curve, curve.getLocalBounds()).toFloat()
            .transformedBy(juce::AffineTransform::scale(screenshotScale))
            .getSmallestIntegerContainer()
            .reduced(3);
    }

    /** The rows of filter panel i's screenshot that its hovered curve's horizontal crosshair covers. */
    juce::Range<int> crosshairRows(int i)
    {
        auto &curve = *filter(i).curve;
        // Resonance runs from the bottom (0) to the top (1): 0.5 on a 100-pixel curve at panel y
        // 40 gives y 50, panel 90, row 135 at scale 1.5, and the range 132 up to 139 exclusive.
        const float y = (1.f - editor->patchCopy.filterNodes[(size_t)i].resonance.value) * (float)curve.getHeight();
        const float inPanel = (float)filter(i).getLocalPoint(&curve, juce::Point<int>()).y + y;
        const int row = (int)(inPanel * screenshotScale);
        return {row - 3, row + 4};
    }

    juce::Colour sheetColour(const ovk::jucegui::style::StyleSheet::Class &c,
                             const ovk::jucegui::style::StyleSheet::Property &p)
    {
        // Read from the editor's current style, so the colour follows the skin last set.
        return editor->style()->getColour(c, p);
    }

    void setSkin(bool light)
    {
        // The stored default is what setSkinFromDefaults reads, so the skin follows the value
        // written here.
        editor->defaultsProvider->updateUserDefaultValue(Defaults::useLightSkin, light ? 1 : 0);
        editor->setSkinFromDefaults();
    }
};
} // namespace

TEST_F(PanelsTest, DraggingOnTheCurveSendsBothGesturesAndValuesInsideTheRanges)
{
    auto &curve = *filter(0).curve;
    const float w = (float)curve.getWidth(), h = (float)curve.getHeight();
    ASSERT_GT(w, 0.f);
    // From beyond the top-left corner to beyond the bottom-right one: the grid
    // spans more than the Cutoff parameter's range.
    curve.mouseDown(mouseAt(curve, {-20.f, -20.f}));
    for (int i = 0; i <= 10; ++i)
    {
        const float t = 0.1f * (float)i;
        curve.mouseDrag(mouseAt(curve, {-20.f + t * (w + 40.f), -20.f + t * (h + 40.f)}));
    }
    curve.mouseUp(mouseAt(curve, {w + 20.f, h + 20.f}));

    const auto msgs = drain();
    expectCompleteInRangeGestures(msgs);
    const auto cutoffId = editor->patchCopy.filterNodes[0].cutoff.meta.id;
    const auto resId = editor->patchCopy.filterNodes[0].resonance.meta.id;
    ASSERT_GE(msgs.size(), 4u);
    // Cutoff's gesture opens first and closes last, with resonance's inside it; the checker only
    // forbids nesting on one id, so overlapping gestures on two ids pass.
    EXPECT_EQ(std::make_pair(msgs[0].kind, msgs[0].id), std::make_pair((uint32_t)ToAudio::GESTURE_BEGIN, cutoffId));
    EXPECT_EQ(std::make_pair(msgs[1].kind, msgs[1].id), std::make_pair((uint32_t)ToAudio::GESTURE_BEGIN, resId));
    EXPECT_EQ(std::make_pair(msgs.end()[-2].kind, msgs.end()[-2].id),
              std::make_pair((uint32_t)ToAudio::GESTURE_END, resId));
    EXPECT_EQ(std::make_pair(msgs.back().kind, msgs.back().id), std::make_pair((uint32_t)ToAudio::GESTURE_END, cutoffId));
    auto firstCutoff = std::find_if(msgs.begin(), msgs.end(), [&](auto &m) {
        return m.kind == ToAudio::EDIT_PARAM && m.id == cutoffId;
    });
    ASSERT_NE(firstCutoff, msgs.end());
    // The first cutoff edit comes from the point left of the curve and is clamped to the
    // parameter's minimum.
    EXPECT_EQ(firstCutoff->value, param(cutoffId).meta.minVal) << "6 Hz lies below the Cutoff range";
    EXPECT_NEAR(editor->patchCopy.filterNodes[0].cutoff.value, 66.08f, 0.01f) << "20 kHz at the right edge";
    EXPECT_EQ(editor->patchCopy.filterNodes[0].resonance.value, 0.f) << "below the bottom edge";

    // A right press opens the menu and edits nothing.
    curve.mouseDown(mouseAt(curve, {10.f, 10.f}, true));
    curve.mouseUp(mouseAt(curve, {10.f, 10.f}, true));
    EXPECT_TRUE(drain().empty());
    dismissMenus();
}

TEST_F(PanelsTest, CurveShowsThePlottersResponseForThePanelsSettings)
{
    // The road of a setting: the panel's request, the worker's plot, the idle poll and the paint.
    // At zoom 200 the 1.5-pixel stroke covers whole device rows, also where it runs along a grid line.
    editor->setZoomFactor(2.f);
    setModel(0, fpp::FilterModel::VintageLadder, mc::firstConfiguration(fpp::FilterModel::VintageLadder));
    auto &n = editor->patchCopy.filterNodes[0];
    n.cutoff.value = 12.f;
    n.resonance.value = 0.5f;
    filter(0).curve->requestUpdate();
    ASSERT_TRUE(plenna_screens::curvesArrive(*editor)) << "the response curves never arrived";

    // An independent plotter computes the expected response from the same cutoff, resonance,
    // morph, model and configuration the panel was given.
    ovk::filters::FilterPlotter plotter(14);
    const auto response = computeResponse(plotter, {12.f, 0.5f, n.morph.value, n.filterModel, n.filterConfig});
    auto &curve = *filter(0).curve;
    const auto image = curve.createComponentSnapshot(curve.getLocalBounds(), true, 2.f);
    const auto line = filter(0).getColour(ovk::jucegui::components::base_styles::BaseLabel::labelcolor);
    // A pixel is taken as stroke when its summed absolute RGB differences from the label colour
    // stay under 60: one off by 20 in each channel sums exactly 60 and is rejected.
    auto isLine = [line](juce::Colour c) {
        return std::abs(c.getRed() - line.getRed()) + std::abs(c.getGreen() - line.getGreen()) +
                   std::abs(c.getBlue() - line.getBlue()) < 60;
    };
    // The count returned by the check must exceed 20.
    EXPECT_GT(plenna_curve_test::expectCurveFollowsResponse(image, (float)curve.getWidth(),
                                                            (float)curve.getHeight(), 2.f, response, isLine),
              20);
}

TEST_F(PanelsTest, StepEditorStrokesDoubleClicksAndRightClicks)
{
    auto &steps = *lfo(0).stepEditor;
    // sw is one of sixteen step widths, so x = 3.5 sw is the middle of step 3.
    const float w = (float)steps.getWidth(), h = (float)steps.getHeight(), sw = w / 16.f;
    const uint32_t base = lfo(0).stepBindings[0]->id;

    // One stroke over steps 3, 4 and 5 (0-based), ending above the top.
    steps.mouseDown(mouseAt(steps, {3.5f * sw, 0.75f * h}));
    steps.mouseDrag(mouseAt(steps, {4.5f * sw, 0.5f * h}));
    steps.mouseDrag(mouseAt(steps, {5.5f * sw, 0.f}));
    steps.mouseUp(mouseAt(steps, {5.5f * sw, -30.f}));
    auto msgs = drain();
    expectCompleteInRangeGestures(msgs);
    std::vector<std::pair<uint32_t, uint32_t>> gestures;
    for (auto &m : msgs)
        if (m.kind != ToAudio::EDIT_PARAM)
            gestures.emplace_back(m.kind, m.id - base);
    const std::vector<std::pair<uint32_t, uint32_t>> expected{
        {ToAudio::GESTURE_BEGIN, 3}, {ToAudio::GESTURE_END, 3}, {ToAudio::GESTURE_BEGIN, 4},
        {ToAudio::GESTURE_END, 4},   {ToAudio::GESTURE_BEGIN, 5}, {ToAudio::GESTURE_END, 5}};
    // Each step crossed gets its own gesture, closed before the next step's opens, in stroke
    // order.
    EXPECT_EQ(gestures, expected);
    EXPECT_FLOAT_EQ(lfo(0).node().stepValues[3].value, -0.5f);
    EXPECT_FLOAT_EQ(lfo(0).node().stepValues[4].value, 0.f);
    EXPECT_FLOAT_EQ(lfo(0).node().stepValues[5].value, 1.f);
    EXPECT_EQ(steps.hoverStep, -1) << "the value text goes with the release";

    // A double click after its own click: one more complete edit to 0.
    steps.mouseDoubleClick(mouseAt(steps, {5.5f * sw, 5.f}, false, 2));
    msgs = drain();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].kind, (uint32_t)ToAudio::GESTURE_BEGIN);
    EXPECT_EQ(msgs[1].kind, (uint32_t)ToAudio::EDIT_PARAM);
    EXPECT_EQ(msgs[1].value, 0.f);
    EXPECT_EQ(msgs[2].kind, (uint32_t)ToAudio::GESTURE_END);
    EXPECT_EQ(msgs[2].id, base + 5);
    EXPECT_EQ(steps.hoverStep, -1);

    // A right click changes nothing; its menu names the LFO and step from 1.
    steps.mouseDown(mouseAt(steps, {15.5f * sw, 2.f}, true));
    EXPECT_TRUE(drain().empty());
    dismissMenus();
    // The menu is built directly on the second LFO panel; its header numbers the LFO and the step
    // from 1.
    auto texts = itemTexts(lfo(1).stepEditor->stepMenu(15));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "# Step LFO 2, Step 16");
    for (auto t : {"Reset Steps", "Reset Mod Routes", "Randomize Steps", "Randomize Mod Routes"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
}

TEST_F(PanelsTest, StepMenuActionsActOnTheirPanelAndNotAfterItIsGone)
{
    auto &panel = lfo(0);
    // Values are written straight into the node, so only the reset itself sends messages.
    for (auto &p : panel.node().stepValues)
        p.value = 0.5f;
    const float rate = panel.node().rate.value, smooth = panel.node().smooth.value;
    choose(panel.stepEditor->stepMenu(0), "Reset Steps");
    auto msgs = drain();
    // Reset Steps opens one gesture per step, sixteen in all, and leaves rate and smooth alone.
    EXPECT_EQ(std::count_if(msgs.begin(), msgs.end(), [](auto &m) { return m.kind == ToAudio::GESTURE_BEGIN; }), 16);
    expectCompleteInRangeGestures(msgs);
    for (auto &p : panel.node().stepValues)
        EXPECT_EQ(p.value, 0.f);
    EXPECT_EQ(panel.node().rate.value, rate);
    EXPECT_EQ(panel.node().smooth.value, smooth);

    for (int i = 0; i < 20; ++i)
    {
        // Over twenty randomizations the step count must stay from 1 up to but not including 16.
        choose(panel.stepEditor->stepMenu(0), "Randomize Mod Routes");
        EXPECT_LT(panel.node().stepCount.value, 16.f) << "16 steps are never drawn";
        EXPECT_GE(panel.node().stepCount.value, 1.f);
    }
    expectCompleteInRangeGestures(drain());

    // The menu is copied out before the editor is destroyed; the drain after the reset discards
    // what the destruction sent, so the last check sees only what the orphan action sent, which
    // must be nothing.
    auto orphan = panel.stepEditor->stepMenu(3);
    editor.reset();
    drain();
    choose(orphan, "Randomize Steps"); // must not touch the destroyed panel
    EXPECT_TRUE(drain().empty());
}

TEST_F(PanelsTest, OpeningAndClosingJoinsEveryCurveWorker)
{
    editor.reset();
    // The baseline is taken after the fixture's editor is gone, so each new editor must add
    // exactly its two workers and its destruction must join both.
    const int before = CurveWorker::unjoinedCount();
    for (int round = 0; round < 3; ++round)
    {
        editor = std::make_unique<PluginEditor>(engine->audioToUi, engine->mainToAudio, engine->names, &host);
        EXPECT_EQ(CurveWorker::unjoinedCount(), before + 2);
        // Close while both workers are plotting.
        filter(0).curve->requestUpdate();
        filter(1).curve->requestUpdate();
        // Sleeping 0, 5 and 10 ms varies how far plotting has got when the editor is destroyed.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
        editor.reset();
        EXPECT_EQ(CurveWorker::unjoinedCount(), before);
    }
}

TEST_F(PanelsTest, ModelJogsWrapAndRefreshTheStepLfoMorphRoutes)
{
    auto &f = filter(1);
    setModel(1, fpp::FilterModel::SampleAndHold, mc::firstConfiguration(fpp::FilterModel::SampleAndHold));
    // Jogging past the last model wraps to None, whose configuration is the default.
    f.jogModel(+1);
    EXPECT_EQ(f.node().filterModel, fpp::FilterModel::None);
    EXPECT_EQ(f.node().filterConfig, fpp::ModelConfig{});
    f.jogModel(-1);
    EXPECT_EQ(f.node().filterModel, fpp::FilterModel::SampleAndHold);

    // Fast SVF's first configuration has no morph; jogging to the shelves enables the LFOs' route.
    setModel(1, fpp::FilterModel::CytomicSvf, {fpp::Passband::HighShelf});
    // setModel refreshes only the filter panel, so the step-LFO panels are refreshed here by hand.
    for (auto &p : editor->stepLfoPanels)
        p->onModelChanged();
    // The test pairs route knob 6 with filter 2's morph and route knob 2 with filter 1's.
    ASSERT_TRUE(lfo(0).routeKnobs[6]->isEnabled());
    f.jogConfig(+1); // past the last sorted configuration: the first, low-pass
    EXPECT_EQ(f.node().filterConfig, mc::firstConfiguration(fpp::FilterModel::CytomicSvf));
    EXPECT_FALSE(lfo(0).routeKnobs[6]->isEnabled()) << "a jog refreshes the step-LFO panels";
    EXPECT_TRUE(lfo(0).routeKnobs[2]->isEnabled() == mc::morphKnobEnabled(filter(0).node().filterModel,
                                                                          filter(0).node().filterConfig));
    const auto msgs = drain();
    ASSERT_FALSE(msgs.empty());
    // The jog's last message sets the filter setup, with the filter index 1 as id.
    EXPECT_EQ(msgs.back().kind, (uint32_t)ToAudio::SET_FILTER_SETUP);
    EXPECT_EQ(msgs.back().id, 1u);
}

TEST_F(PanelsTest, AModelOrConfigurationChangeMarksThePresetAtOnceAndALoadClearsTheMark)
{
    auto &binding = *editor->presetBinding;
    const auto &factory = editor->presetManager->factoryPatchList;
    const auto k35 =
        std::find(factory.begin(), factory.end(), std::pair<std::string, std::string>{"Sweeps", "K35 LPF.plenx"});
    ASSERT_NE(k35, factory.end());
    // The binding counts factory patches from 1, so the found index is offset by one.
    const int k35Position = int(k35 - factory.begin()) + 1;
    auto loadK35 = [&] {
        binding.setValueFromGUI(k35Position);
        roundTrip();
        ASSERT_EQ(filter(0).node().filterModel, fpp::FilterModel::K35);
    };

    const std::pair<const char *, std::function<void()>> changes[]{
        {"model", [&] { choose(filter(0).modelMenu(), "Diode Ladder"); }},
        {"configuration",
         [&] {
             const auto current = filter(0).node().filterConfig;
             const auto configs = mc::sortedConfigurations(fpp::FilterModel::K35);
             // The first sorted configuration that differs from the loaded one, so the change
             // really is one.
             const auto other = std::find_if(configs.begin(), configs.end(), [&](const auto &c) { return c != current; });
             ASSERT_NE(other, configs.end());
             choose(filter(0).configMenu(), other->toString());
         }},
    };
    for (const auto &[what, change] : changes)
    {
        SCOPED_TRACE(what);
        loadK35();
        EXPECT_EQ(binding.getValueAsString(), "Sweeps/K35 LPF") << "a load leaves the patch unmodified";
        EXPECT_FALSE(engine->patch.dirty);

        change();
        // The " *" mark comes from the editor alone, before any round trip; the engine's dirty
        // flag is set only once it has processed the change.
        EXPECT_EQ(binding.getValueAsString(), "Sweeps/K35 LPF *") << "before the engine has run";
        roundTrip();
        EXPECT_TRUE(engine->patch.dirty);
        EXPECT_EQ(binding.getValueAsString(), "Sweeps/K35 LPF *");
    }
    // A final load clears both the mark and the engine's flag.
    loadK35();
    EXPECT_EQ(binding.getValueAsString(), "Sweeps/K35 LPF");
    EXPECT_FALSE(engine->patch.dirty);
}

TEST_F(PanelsTest, ModelNoneShowsNoConfiguration)
{
    setModel(0, fpp::FilterModel::None, {});
    auto &f = filter(0);
    // The name ends in a space where None has no configuration to show.
    EXPECT_EQ(f.getName().toStdString(), "Filter 1: None ");
    EXPECT_EQ(f.configButton->label, "");
    for (auto &b : f.partButtons)
    {
        EXPECT_EQ(b->label, "");
        EXPECT_FALSE(b->isEnabled());
    }
    // The configuration menu then offers only the header, a separator and a header saying there is
    // nothing to choose.
    EXPECT_EQ(itemTexts(f.configMenu()),
              (std::vector<std::string>{"# Filter Models", "--", "# No Sub-Configurations"}));
}

TEST_F(PanelsTest, ActiveOffDisablesWhatTheFilterNoLongerUses)
{
    auto &f = filter(0);
    setModel(0, fpp::FilterModel::CytomicSvf, {fpp::Passband::Bell});
    ASSERT_TRUE(f.morphKnob->isEnabled());
    // By host automation: the change callback of the Active id.
    editor->setAndSendParamValue(f.node().active.meta.id, 0.f, false);
    for (juce::Component *c : {(juce::Component *)f.cutoffKnob.get(), (juce::Component *)f.resonanceKnob.get(),
                               (juce::Component *)f.morphKnob.get(), (juce::Component *)f.modelButton.get(),
                               (juce::Component *)f.configButton.get(), (juce::Component *)f.curve.get()})
        EXPECT_FALSE(c->isEnabled());
    // Pan and the first part button stay enabled while Active is off.
    EXPECT_TRUE(f.panKnob->isEnabled());
    EXPECT_TRUE(f.partButtons[0]->isEnabled());
    editor->setAndSendParamValue(f.node().active.meta.id, 1.f, false);
    EXPECT_TRUE(f.cutoffKnob->isEnabled());
    EXPECT_TRUE(f.curve->isEnabled());
}

TEST_F(PanelsTest, HideUnusedModeShowsOnlyPartsWithAChoice)
{
    // Mode 2 is written before setModel, whose onModelChanged reads it.
    editor->defaultsProvider->updateUserDefaultValue(Defaults::modelConfigMode, 2);
    auto &f = filter(0);
    setModel(0, fpp::FilterModel::K35, mc::firstConfiguration(fpp::FilterModel::K35));
    EXPECT_EQ(f.configMode, 2);
    EXPECT_FALSE(f.configButton->isVisible());
    EXPECT_TRUE(f.partButtons[mc::PassbandPart]->isVisible());
    EXPECT_FALSE(f.partButtons[mc::SlopePart]->isVisible()) << "K35 has no slope";
    EXPECT_FALSE(f.partButtons[mc::SlopePart]->isEnabled());
    EXPECT_EQ(f.partButtons[mc::SlopePart]->label, "");
    EXPECT_TRUE(f.partButtons[mc::DrivePart]->isVisible());

    editor->defaultsProvider->updateUserDefaultValue(Defaults::modelConfigMode, 0);
    // A mode change takes effect only when the panel refreshes.
    f.onModelChanged();
    EXPECT_TRUE(f.configButton->isVisible());
    for (auto &b : f.partButtons)
        EXPECT_FALSE(b->isVisible());
}

TEST_F(PanelsTest, StructuredChoiceIsIgnoredWhenTheModelChangedWhileTheMenuWasOpen)
{
    auto &f = filter(0);
    setModel(0, fpp::FilterModel::KestroClassic, {fpp::Passband::LowPass, fpp::Slope::Slope12, fpp::DriveMode::Clean});
    auto menu = f.configStructuredMenu(mc::PassbandPart);
    auto texts = itemTexts(menu);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "# Passband");

    // From low-pass 12 dB clean, Notch resolves to notch 12 dB Standard, as in the
    // structured-choice table.
    choose(menu, fpp::toString(fpp::Passband::Notch));
    EXPECT_EQ(f.node().filterConfig,
              fpp::ModelConfig(fpp::Passband::Notch, fpp::Slope::Slope12, fpp::DriveMode::Standard));
    drain();

    // A state load replaces the model while a menu built for Kestro Classic is open.
    auto stale = f.configStructuredMenu(mc::PassbandPart);
    setModel(0, fpp::FilterModel::K35, mc::firstConfiguration(fpp::FilterModel::K35));
    drain();
    // The stale menu was built for Kestro Classic; after the switch to K35 its choice must change
    // neither the model nor the configuration and must send nothing.
    choose(stale, fpp::toString(fpp::Passband::HighPass));
    EXPECT_EQ(f.node().filterModel, fpp::FilterModel::K35);
    EXPECT_EQ(f.node().filterConfig, mc::firstConfiguration(fpp::FilterModel::K35));
    EXPECT_TRUE(drain().empty());
}

TEST_F(PanelsTest, RandomizeAndResetAreCompleteEditsAndRefreshTheLfoPanels)
{
    for (int i = 0; i < 30; ++i)
    {
        filter(0).randomize();
        const auto model = filter(0).node().filterModel;
        EXPECT_NE(model, fpp::FilterModel::None);
        EXPECT_NE(model, fpp::FilterModel::SampleAndHold);
        auto configs = mc::sortedConfigurations(model);
        // Randomizing never picks None, Sample & Hold or a model's last sorted configuration, and
        // LFO 2's morph route follows filter 1 each time.
        EXPECT_NE(filter(0).node().filterConfig, configs.back()) << "never the last configuration";
        EXPECT_EQ(lfo(1).routeKnobs[2]->isEnabled(), mc::morphKnobEnabled(model, filter(0).node().filterConfig));
    }
    editor->routingPanel->randomize();
    expectCompleteInRangeGestures(drain());

    filter(0).resetFilter();
    // Reset returns the filter to None, which disables its morph route.
    EXPECT_EQ(filter(0).node().filterModel, fpp::FilterModel::None);
    EXPECT_FALSE(lfo(0).routeKnobs[2]->isEnabled());
    expectCompleteInRangeGestures(drain());
}

TEST_F(PanelsTest, RoutingModeChoosesTheBlendKnobAndPowerSwitchesEnableTheirKnobs)
{
    auto &r = *editor->routingPanel;
    for (int mode = 0; mode < 4; ++mode)
    {
        r.modeBinding->setValueFromGUI(mode);
        // Mode 0 shows the serial blend knob and modes 1 to 3 the parallel one.
        EXPECT_EQ(r.blendSerialKnob->isVisible(), mode == 0);
        EXPECT_EQ(r.blendParallelKnob->isVisible(), mode != 0);
    }
    // With feedback power off, the feedback knob and route knob 12 on the LFO panels are disabled.
    r.feedbackPowerBinding->setValueFromGUI(0);
    EXPECT_FALSE(r.feedbackKnob->isEnabled());
    EXPECT_FALSE(lfo(0).routeKnobs[12]->isEnabled());
    r.feedbackPowerBinding->setValueFromGUI(1);
    EXPECT_TRUE(r.feedbackKnob->isEnabled());
    EXPECT_TRUE(lfo(1).routeKnobs[12]->isEnabled());

    const float oversample = editor->patchCopy.routingNode.oversample.value;
    for (int i = 0; i < 20; ++i)
    {
        r.randomize();
        // Randomizing keeps feedback under 0.8 and leaves oversample untouched.
        EXPECT_LT(editor->patchCopy.routingNode.feedback.value, 0.8f);
    }
    EXPECT_EQ(editor->patchCopy.routingNode.oversample.value, oversample);
}

TEST_F(PanelsTest, PlayheadRepaintsFollowTheGraphicsMode)
{
    auto &p = lfo(0);
    const int stepBefore = p.currentStep;
    const float levelBefore = p.currentLevel;
    editor->graphicsMode = 2;
    p.setCurrentStep(stepBefore + 3);
    // Mode 2 ignores playhead steps, mode 1 takes steps but ignores the level dot, mode 0 takes
    // level and phase.
    EXPECT_EQ(p.currentStep, stepBefore) << "Minimal graphics shows no playhead";
    editor->graphicsMode = 1;
    p.setCurrentStep(stepBefore + 3);
    p.setCurrentLevel(levelBefore + 0.5f);
    EXPECT_EQ(p.currentStep, stepBefore + 3);
    EXPECT_EQ(p.currentLevel, levelBefore) << "Reduced graphics shows no level dot";
    editor->graphicsMode = 0;
    p.setCurrentLevel(0.5f);
    p.setCurrentPhase(0.25f);
    EXPECT_EQ(p.currentLevel, 0.5f);
    EXPECT_EQ(p.currentPhase, 0.25f);
}

TEST_F(PanelsTest, Screenshots)
{
    using M = fpp::FilterModel;
    // One model of each family, two at a time.
    const std::pair<M, M> pairs[] = {{M::KestroClassic, M::Obxd4Pole}, {M::K35, M::DiodeLadder},
                                     {M::VintageLadder, M::CutoffWarp}, {M::CytomicSvf, M::TriPole},
                                     {M::Comb, M::SampleAndHold}};
    namespace bs = ovk::jucegui::components::base_styles;
    editor->setZoomFactor(1.5f);
    for (bool light : {false, true})
    {
        setSkin(light);
        const std::string skin = light ? "light" : "dark";
        const auto stroke = sheetColour(bs::BaseLabel::styleClass, bs::BaseLabel::labelcolor);
        for (auto [a, b] : pairs)
        {
            auto ca = mc::sortedConfigurations(a), cb = mc::sortedConfigurations(b);
            // The middle sorted configuration of each model is shown.
            setModel(0, a, ca[ca.size() / 2]);
            setModel(1, b, cb[cb.size() / 2]);
            // Some responses lie below the grid's -60 dB without resonance (Cutoff Warp's
            // bandpass loses 20 dB a stage); a little keeps every curve in sight.
            editor->patchCopy.filterNodes[0].resonance.value = 0.6f;
            editor->patchCopy.filterNodes[1].resonance.value = 0.5f;
            filter(0).curve->requestUpdate();
            filter(1).curve->requestUpdate();
            // Hovering filter 2 draws its crosshair, whose rows crosshairRows(1) passes to the
            // curve check.
            filter(1).curve->mouseEnter(mouseAt(*filter(1).curve, {10.f, 10.f}));
            ASSERT_TRUE(plenna_screens::curvesArrive(*editor)) << "the response curves never arrived";
            // A serial above 0 shows that a plotted result reached filter 1's curve.
            ASSERT_GT(filter(0).curve->lastSeenResultSerial, 0u);
            const auto one = screenshot(filter(0), "filter1-" + skin + "-" + fpp::toString(a));
            const auto two = screenshot(filter(1), "filter2-" + skin + "-" + fpp::toString(b));
            plenna_screens::expectCurveIn(one, curveArea(0), stroke, skin + " " + fpp::toString(a));
            plenna_screens::expectCurveIn(two, curveArea(1), stroke, skin + " " + fpp::toString(b), crosshairRows(1));
        }
        editor->patchCopy.filterNodes[1].active.value = 0.f;
        filter(1).onModelChanged();
        ASSERT_TRUE(plenna_screens::curvesArrive(*editor)) << "the response curves never arrived";
        // An inactive filter's curve stays, veiled by the gutter colour at half strength.
        const auto veiled = stroke.overlaidWith(sheetColour(bs::ValueGutter::styleClass, bs::ValueGutter::gutter).withAlpha(0.5f));
        plenna_screens::expectCurveIn(screenshot(filter(1), "filter2-" + skin + "-inactive"), curveArea(1), veiled,
                                      skin + " inactive", crosshairRows(1));
        editor->patchCopy.filterNodes[1].active.value = 1.f;
        filter(1).onModelChanged();

        // A 12-step LFO with smoothing, random steps and the playhead at step 4, halfway through,
        // showing that step's level.
        lfo(0).node().stepCount.value = 12.f;
        lfo(0).node().smooth.value = 0.6f;
        lfo(0).randomizeSteps();
        lfo(0).setCurrentStep(4);
        lfo(0).setCurrentPhase(0.5f);
        lfo(0).setCurrentLevel(lfo(0).node().stepValues[4].value);
        // Where the panels' own background dominates, it is the skin's.
        for (auto [component, name] : {std::pair<juce::Component *, std::string>{&lfo(0), "steplfo1-"},
                                       {&lfo(1), "steplfo2-"},
                                       {editor->routingPanel.get(), "routing-"},
                                       {editor.get(), "editor-"}})
            plenna_screens::expectSkinDominates(screenshot(*component, name + skin), *editor->style(), 0.2,
                                                name + skin);
    }
}
