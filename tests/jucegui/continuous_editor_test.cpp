/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "jucegui-test-support.h"

#include <cmath>

#include "ovk/jucegui/components/Knob.h"

namespace
{
using namespace ovk::jucegui;
using components::Knob;
using test::EventLog;
using test::mouseEvent;
using test::RecordingContinuous;
using test::wheel;

// Modifier sets for the synthetic events: the button flags make a press look like a real left or
// right click, and withFlags adds Shift or Ctrl on top.
const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
const auto leftButton = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
const auto rightButton = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);

struct ContinuousEditor : testing::Test
{
    // recordEdits sends every edit the knob reports into log, and the popup and wheel callbacks
    // add their own lines; the popup line notes whether any modifier flag was set, so a
    // right-button press shows up as "popup mods".
    ContinuousEditor()
    {
        knob.setBounds(0, 0, 52, 70);
        knob.setSource(&source);
        test::recordEdits(knob, log);
        knob.onPopupMenu = [this](const juce::ModifierKeys &m) {
            log.push_back(std::string("popup") + (m.getRawFlags() != 0 ? " mods" : ""));
        };
        knob.onWheelEditOccurred = [this]() { log.push_back("wheel"); };
    }

    void press(juce::Point<float> at, juce::ModifierKeys mods = leftButton)
    {
        knob.mouseDown(mouseEvent(knob, at, mods));
    }
    void dragTo(juce::Point<float> to, juce::ModifierKeys mods = leftButton)
    {
        knob.mouseDrag(mouseEvent(knob, to, mods));
    }
    // Releases default to x 26, the middle of the 52-pixel width, where every press in these tests
    // also starts.
    void release(juce::Point<float> at = {26, 26}) { knob.mouseUp(mouseEvent(knob, at)); }
    bool key(int code, juce::ModifierKeys mods = {})
    {
        return knob.keyPressed(juce::KeyPress(code, mods, 0));
    }
    /** JUCE makes accessibility handlers only for components inside a window. */
    juce::AccessibilityValueInterface *accessibleValue()
    {
        if (!window.isOnDesktop())
        {
            window.setBounds(0, 0, 100, 100);
            window.addAndMakeVisible(knob);
            window.addToDesktop(0);
        }
        auto *h = knob.getAccessibilityHandler();
        return h ? h->getValueInterface() : nullptr;
    }
    /** The log with every "set" line folded into one marker, to check the framing. */
    EventLog framing() const
    {
        EventLog out;
        for (const auto &l : log)
            if (l.rfind("set ", 0) != 0 || out.empty() || out.back() != "set")
                out.push_back(l.rfind("set ", 0) == 0 ? "set" : l);
        return out;
    }

    EventLog log;
    // Range 0 to 1, value 0.5, and 0.2 as the default that Delete and a double click restore.
    RecordingContinuous source{log, 0.f, 1.f, 0.5f, 0.2f};
    juce::Component window;
    // Declared last, the knob is destroyed first, before the window and the source it is bound to.
    Knob knob;
};

TEST_F(ContinuousEditor, DragsAreFramedAndScaled)
{
    struct Case
    {
        // A drag of 150 pixels spans the whole range, so 15 pixels is 0.1: Shift makes that 0.01,
        // a 30-pixel sideways move counts a tenth (0.2 / 10 = 0.02), and Ctrl on this non-snapping
        // source keeps the full 0.1. Driving 0.9 up 30 pixels clamps at 1, and moving back 1 pixel
        // gives 1 − 1/150 at once, so travel past the limit is not stored.
        const char *what;
        float from;
        std::vector<juce::Point<float>> path;
        juce::ModifierKeys mods;
        float to;
    } cases[] = {
        {"150 pixels up is the whole range", 0.f, {{26, -124}}, leftButton, 1.f},
        {"Shift is a tenth", 0.5f, {{26, 11}}, leftButton.withFlags(juce::ModifierKeys::shiftModifier), 0.51f},
        {"sideways counts a tenth", 0.5f, {{56, 26}}, leftButton, 0.52f},
        {"in steps as in one", 0.f, {{26, 0}, {26, -50}, {26, -124}}, leftButton, 1.f},
        {"held at the limit, back at once", 0.9f, {{26, -4}, {26, -3}}, leftButton, 1.f - 1.f / 150.f},
        {"Ctrl on a source that does not snap", 0.5f, {{26, 11}}, leftButton.withFlags(juce::ModifierKeys::ctrlModifier), 0.6f},
    };
    for (const auto &k : cases)
    {
        SCOPED_TRACE(k.what);
        // Each case starts from its own value and an empty log on the same fixture knob.
        log.clear();
        source.value = k.from;
        press({26, 26}, k.mods);
        for (auto p : k.path)
            dragTo(p, k.mods);
        release();
        EXPECT_NEAR(source.value, k.to, 1e-5f);
        // Whatever the path, one press-to-release gives exactly one begin and one end.
        EXPECT_EQ(framing(), (EventLog{"begin", "set", "end"}));
    }
}

TEST_F(ContinuousEditor, WheelStepsAFortiethOfTheRange)
{
    struct Case
    {
        float deltaY;
        bool reversed;
        juce::ModifierKeys mods;
        float change;
    } cases[] = {{0.5f, false, {}, 249.75f},
                 {0.5f, false, shift, 24.975f},
                 {0.5f, true, {}, -249.75f},
                 {-0.2f, false, {}, -99.9f}};
    for (const auto &k : cases)
    {
        // The range 20 to 20000 is 19980 wide and a fortieth is 499.5, scaled by the wheel delta:
        // 0.5 gives 249.75, −0.2 gives −99.9, Shift cuts 0.5 to 24.975, and a reversed wheel flips
        // the sign.
        RecordingContinuous wide(log, 20.f, 20000.f, 1000.f);
        knob.setSource(&wide);
        log.clear();
        knob.mouseWheelMove(mouseEvent(knob, {26, 26}, k.mods), wheel(k.deltaY, k.reversed));
        EXPECT_NEAR(wide.value, 1000.f + k.change, 1e-2f);
        // Each wheel step is a complete gesture of its own, and onWheelEditOccurred runs after its
        // end.
        EXPECT_EQ(framing(), (EventLog{"begin", "set", "end", "wheel"}));
        // Unbinds before wide, which is local to this iteration, is destroyed.
        knob.setSource<data::Continuous>(nullptr);
    }
    log.clear();
    knob.mouseWheelMove(mouseEvent(knob, {26, 26}), wheel(0.00005f));
    knob.mouseWheelMove(mouseEvent(knob, {26, 26}), wheel(0.f, false, 1.f));
    EXPECT_TRUE(log.empty());
}

TEST_F(ContinuousEditor, KeysStepSetAndAskForTheMenu)
{
    struct Case
    {
        // Up and Down step a fortieth, 0.025, and Shift a tenth of that. Ctrl quantizes the
        // result, so 0.43 + 0.025 = 0.455 snaps to 0.5 on steps of 0.1, but not while Shift is
        // also held. Only Home, End and Delete report the key as consumed; the arrows edit and
        // still return false.
        const char *what;
        int code;
        juce::ModifierKeys mods;
        float from, to;
        bool consumed;
    } cases[] = {
        {"Up", juce::KeyPress::upKey, {}, 0.5f, 0.525f, false},
        {"Down", juce::KeyPress::downKey, {}, 0.5f, 0.475f, false},
        {"Shift+Up", juce::KeyPress::upKey, shift, 0.5f, 0.5025f, false},
        {"Shift+Ctrl+Up is fine", juce::KeyPress::upKey, shift.withFlags(juce::ModifierKeys::ctrlModifier), 0.5f, 0.5025f, false},
        {"Ctrl+Up snaps", juce::KeyPress::upKey, ctrl, 0.43f, 0.5f, false},
        {"Up at the top", juce::KeyPress::upKey, {}, 0.99f, 1.f, false},
        {"Home is the maximum", juce::KeyPress::homeKey, {}, 0.5f, 1.f, true},
        {"End is the minimum", juce::KeyPress::endKey, {}, 0.5f, 0.f, true},
        {"Delete is the default", juce::KeyPress::deleteKey, {}, 0.5f, 0.2f, true},
    };
    for (const auto &k : cases)
    {
        SCOPED_TRACE(k.what);
        log.clear();
        source.value = k.from;
        EXPECT_EQ(key(k.code, k.mods), k.consumed);
        EXPECT_NEAR(source.value, k.to, 1e-5f);
        // Every editing key, consumed or not, frames exactly one gesture.
        EXPECT_EQ(framing(), (EventLog{"begin", "set", "end"}));
    }

    log.clear();
    // Shift+F10 and code 93 ask for the popup but return false, while plain F10, Return and a
    // letter do nothing.
    EXPECT_FALSE(key(juce::KeyPress::F10Key, shift));
    EXPECT_FALSE(key(93));
    EXPECT_EQ(log, (EventLog{"popup", "popup"}));
    log.clear();
    EXPECT_FALSE(key(juce::KeyPress::F10Key));
    EXPECT_FALSE(key(juce::KeyPress::returnKey));
    EXPECT_FALSE(key('a'));
    EXPECT_TRUE(log.empty());

    // With keyboard edits off, even Home is refused and nothing is logged.
    knob.accessibilityProvider->keyboardEditsEnabled = false;
    EXPECT_FALSE(key(juce::KeyPress::homeKey));
    EXPECT_TRUE(log.empty());
}

TEST_F(ContinuousEditor, RightPressAsksForTheMenuOnly)
{
    // The right press only asks for the menu; the drag and release after it write nothing, and the
    // knob's mouse mode ends at none.
    press({26, 26}, rightButton);
    dragTo({26, 0}, rightButton);
    release();
    EXPECT_EQ(log, (EventLog{"popup mods"}));
    EXPECT_EQ(knob.mouseMode, Knob::MOUSE_NONE);
}

TEST_F(ContinuousEditor, DoubleClickGivesTwoEmptyGesturesThenTheReset)
{
    // The test replays a double click as two press/release pairs followed by mouseDoubleClick.
    // Each pair gives an empty begin/end, and only the third gesture sets the default, 0.2.
    press({26, 26});
    release();
    press({26, 26});
    release();
    knob.mouseDoubleClick(mouseEvent(knob, {26, 26}, {}, 2));
    EXPECT_EQ(log, (EventLog{"begin", "end", "begin", "end", "begin", "set 0.2", "end"}));
}

TEST_F(ContinuousEditor, DisabledEditsNothing)
{
    // Every input path is tried while disabled, including the accessibility value interface, and
    // neither the log nor the value changes.
    knob.setEnabled(false);
    press({26, 26});
    dragTo({26, 0});
    release();
    press({26, 26}, rightButton);
    release();
    knob.mouseDoubleClick(mouseEvent(knob, {26, 26}, {}, 2));
    knob.mouseWheelMove(mouseEvent(knob, {26, 26}), wheel(0.5f));
    for (int code : {int(juce::KeyPress::upKey), int(juce::KeyPress::homeKey),
                     int(juce::KeyPress::deleteKey), 93})
        EXPECT_FALSE(key(code));
    auto *value = accessibleValue();
    ASSERT_NE(value, nullptr);
    value->setValue(0.9);
    value->setValueAsString("0.9");
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(source.value, 0.5f);
}

TEST_F(ContinuousEditor, HiddenSourceIgnoresTheMouseButNotKeys)
{
    // A hidden source makes the knob ignore press, drag and wheel, but Home still sets the maximum
    // and reports the key as consumed.
    source.hidden = true;
    press({26, 26});
    dragTo({26, 0});
    release();
    knob.mouseWheelMove(mouseEvent(knob, {26, 26}), wheel(0.5f));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(key(juce::KeyPress::homeKey));
    EXPECT_FLOAT_EQ(source.value, 1.f);
}

TEST_F(ContinuousEditor, AGestureEndsEvenWhenItsSourceHidesOrVanishes)
{
    press({26, 26});
    dragTo({26, 20});
    // Hiding the source mid-drag still lets the release send the end that the press opened.
    source.hidden = true;
    dragTo({26, 10});
    release();
    EXPECT_EQ(framing(), (EventLog{"begin", "set", "end"}));

    log.clear();
    auto doomed = std::make_unique<RecordingContinuous>(log, 0.f, 1.f, 0.5f);
    knob.setSource(doomed.get());
    press({26, 26});
    dragTo({26, 20});
    // Destroying the source mid-drag unbinds the knob, and the later drag and release still close
    // the gesture with nothing extra logged.
    doomed.reset();
    EXPECT_EQ(knob.source, nullptr);
    dragTo({26, 10});
    release();
    EXPECT_EQ(framing(), (EventLog{"begin", "set", "end"}));
}

TEST_F(ContinuousEditor, WithoutASourceNothingHappens)
{
    // With no source, mouse, wheel and keys are all ignored, and Home is not consumed.
    knob.setSource<data::Continuous>(nullptr);
    press({26, 26});
    dragTo({26, 0});
    release();
    knob.mouseWheelMove(mouseEvent(knob, {26, 26}), wheel(0.5f));
    EXPECT_FALSE(key(juce::KeyPress::homeKey));
    EXPECT_TRUE(log.empty());
}

TEST_F(ContinuousEditor, AccessibleValueFollowsTheSource)
{
    RecordingContinuous wide(log, 20.f, 20000.f, 1000.f);
    knob.setSource(&wide);
    EXPECT_EQ(knob.getTitle(), "Cutoff");
    auto *value = accessibleValue();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(knob.getAccessibilityHandler()->getRole(), juce::AccessibilityRole::slider);
    auto range = value->getRange();
    EXPECT_DOUBLE_EQ(range.getMinimumValue(), 20.0);
    EXPECT_DOUBLE_EQ(range.getMaximumValue(), 20000.0);
    // The interval is a hundredth of the range, 19980 / 100 = 199.8, and the current text uses the
    // source's six-decimal formatting.
    EXPECT_NEAR(range.getInterval(), 199.8, 1e-3);
    EXPECT_EQ(value->getCurrentValueAsString(), "1000.000000");

    log.clear();
    // 500 is written in a gesture of its own, NaN produces no log line at all, and 1e300 is
    // clamped to 20000. The string "inf" reaches the source's text parser, which logs the text but
    // writes no value.
    value->setValue(500.0);
    value->setValue(std::nan(""));
    value->setValue(1e300);
    value->setValueAsString("inf");
    EXPECT_EQ(log, (EventLog{"begin", "set 500", "end", "begin", "set 20000", "end", "begin",
                             "text inf", "end"}));

    knob.setSource<data::Continuous>(nullptr);
    log.clear();
    // Once unbound, the interface reads 0 and an empty string and ignores writes.
    value->setValue(700.0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(value->getCurrentValue(), 0.0);
    EXPECT_EQ(value->getCurrentValueAsString(), "");
}

TEST_F(ContinuousEditor, FocusIsHover)
{
    // Focus and mouse hover drive the same flag: losing focus clears it with the mouse still
    // inside, gaining focus by Tab sets it, and leaving with the mouse clears it.
    knob.mouseEnter(mouseEvent(knob, {26, 26}));
    EXPECT_TRUE(knob.hoverActive);
    knob.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_FALSE(knob.hoverActive);
    knob.focusGained(juce::Component::focusChangedByTabKey);
    EXPECT_TRUE(knob.hoverActive);
    knob.mouseExit(mouseEvent(knob, {60, 26}));
    EXPECT_FALSE(knob.hoverActive);
}
} // namespace

namespace
{
// Its value setters are silent and its amount setter logs "mod", so the log shows when the amount,
// not the value, is written.
struct RecordingModulatable : data::ContinuousModulatable
{
    explicit RecordingModulatable(EventLog &log) : log(log) {}
    std::string getLabel() const override { return "Depth"; }
    float getValue() const override { return value; }
    void setValueFromGUI(const float &f) override { value = f; }
    void setValueFromModel(const float &f) override { value = f; }
    float getDefaultValue() const override { return 0.f; }
    float getModulationAmount() const override { return amount; }
    void setModulationAmountFromGUI(const float &f) override
    {
        amount = f;
        log.push_back("mod");
    }
    bool isModulationBipolar() const override { return bipolar; }

    EventLog &log;
    float value{0.f}, amount{0.f};
    bool bipolar{false};
};

TEST_F(ContinuousEditor, ModulatableSourcesEditTheAmountWhenAsked)
{
    // Both rows drag 75 pixels, half of the 150 that span the range, and reach an amount of 0.5;
    // one wheel notch then moves it by 0.05, up for +1 and down for −1.
    struct Case
    {
        bool bipolar;
        float dragUp, wheelY, amountAfterDrag, amountAfterWheel;
    } cases[] = {{false, 75.f, 1.f, 0.5f, 0.55f}, {true, 75.f, -1.f, 0.5f, 0.45f}};
    for (const auto &k : cases)
    {
        RecordingModulatable mod(log);
        mod.bipolar = k.bipolar;
        knob.setSource(&mod);
        // Binding a modulatable source fills modulatableSource, and binding the plain source at
        // the end clears it.
        ASSERT_EQ(knob.modulatableSource, &mod);
        knob.editingModulation = true;
        log.clear();
        press({26, 26});
        dragTo({26, 26 - k.dragUp});
        release();
        EXPECT_NEAR(mod.amount, k.amountAfterDrag, 1e-5f);
        EXPECT_FLOAT_EQ(mod.value, 0.f) << "the value stays";
        knob.mouseWheelMove(mouseEvent(knob, {26, 26}), wheel(k.wheelY));
        EXPECT_NEAR(mod.amount, k.amountAfterWheel, 1e-5f);

        knob.editingModulation = false;
        // With editingModulation off, the same knob edits the value instead: 15 pixels up gives
        // 0.1.
        press({26, 26});
        dragTo({26, 26 - 15});
        release();
        EXPECT_NEAR(mod.value, 0.1f, 1e-5f);
        knob.setSource<data::Continuous>(nullptr);
    }
    knob.setSource(&source);
    EXPECT_EQ(knob.modulatableSource, nullptr);
}
} // namespace
