/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <algorithm>
#include <functional>
#include <memory>

#include "discrete-test-helpers.h"
#include "render-support.h"

#include "ovk/jucegui/components/JogUpDownButton.h"
#include "ovk/jucegui/components/MenuButton.h"
#include "ovk/jucegui/components/MultiSwitch.h"
#include "ovk/jucegui/components/ToggleButton.h"

namespace
{
using namespace ovk::jucegui;
using namespace ovk::jucegui::test;
using namespace ovk::jucegui::components;

// Each factory returns a control at a size the cases below depend on; at 100 by 24 the jog
// button's arrows cover x 1 to 23 and 77 to 99.
std::unique_ptr<DiscreteParamEditor> jog()
{
    auto j = std::make_unique<JogUpDownButton>();
    j->setSize(100, 24);
    return j;
}

// Four values over 82 pixels of height give cells about 20 pixels tall.
std::unique_ptr<DiscreteParamEditor> verticalSwitch()
{
    auto s = std::make_unique<MultiSwitch>(MultiSwitch::Direction::VERTICAL);
    s->setSize(96, 82);
    return s;
}

std::unique_ptr<DiscreteParamEditor> toggle()
{
    auto t = std::make_unique<ToggleButton>();
    t->setSize(40, 20);
    return t;
}

std::unique_ptr<DiscreteParamEditor> menuEditor()
{
    auto m = std::make_unique<MenuButtonDiscreteEditor>();
    m->setSize(100, 20);
    return m;
}

// Every control, driven by mouse, wheel and keys: each change is framed by one
// begin/end pair, and the same input on a disabled control sends nothing at all.
TEST(DiscreteControls, EveryChangeIsOneGestureAndDisabledControlsSendNothing)
{
    struct Case
    {
        const char *what;
        // make builds a fresh control for each run, drive replays the input, and expected is the
        // log for an enabled control; a disabled one must log nothing.
        std::function<std::unique_ptr<DiscreteParamEditor>()> make;
        int max, start;
        std::function<void(DiscreteParamEditor &)> drive;
        EventLog expected;
    };
    const EventLog to0{"begin", "set 0", "end"}, to1{"begin", "set 1", "end"},
        to2{"begin", "set 2", "end"}, to3{"begin", "set 3", "end"};
    // The starting values fix the expected writes: the jog starts at 1, so its left arrow, wheel
    // up and End give 0 while its right arrow and Up key give 2, and the switch starts at 0, so a
    // press at y 45 lands in cell 2.
    const std::vector<Case> cases{
        {"jog left arrow", jog, 3, 1, [](auto &c) { click(c, {10, 12}); }, to0},
        {"jog right arrow", jog, 3, 1, [](auto &c) { click(c, {90, 12}); }, to2},
        {"jog wheel up", jog, 3, 1, [](auto &c) { scroll(c, 0.1f); }, to0},
        {"jog Up key", jog, 3, 1, [](auto &c) { key(c, juce::KeyPress::upKey); }, to2},
        {"jog End key", jog, 3, 1, [](auto &c) { key(c, juce::KeyPress::endKey); }, to0},
        {"switch press", verticalSwitch, 3, 0, [](auto &c) { press(c, {48, 45}); }, to2},
        {"switch drag", verticalSwitch, 3, 0,
         [](auto &c) {
             // The press lands in cell 0, the current value, and writes nothing. Moving to 30 and
             // then 50 enters cells 1 and 2, each opening and closing a gesture of its own, while
             // 35 stays in cell 1 and adds nothing.
             press(c, {48, 5});
             drag(c, {48, 30});
             drag(c, {48, 35});
             drag(c, {48, 50});
             release(c, {48, 50});
         },
         {"begin", "set 1", "end", "begin", "set 2", "end"}},
        {"switch wheel down", verticalSwitch, 3, 0, [](auto &c) { scroll(c, -0.1f); }, to1},
        {"switch Home key", verticalSwitch, 3, 0, [](auto &c) { key(c, juce::KeyPress::homeKey); }, to3},
        {"toggle left click", toggle, 1, 0, [](auto &c) { click(c, {5, 5}); }, to1},
        {"toggle right click", toggle, 1, 0, [](auto &c) { click(c, {5, 5}, rightButton); }, to1},
        {"toggle released outside", toggle, 1, 1,
         [](auto &c) {
             // A press followed by a release far outside still flips the toggle, from 1 to 0.
             press(c, {5, 5});
             release(c, {500, 500});
         },
         to0},
        {"toggle Up key", toggle, 1, 0, [](auto &c) { key(c, juce::KeyPress::upKey); }, to1},
        {"toggle wheel", toggle, 1, 0, [](auto &c) { scroll(c, -0.1f); }, to1},
        {"menu editor wheel", menuEditor, 3, 1, [](auto &c) { scroll(c, -0.1f); }, to2},
        {"menu editor Delete key", menuEditor, 3, 1, [](auto &c) { key(c, juce::KeyPress::deleteKey); }, to0},
    };
    for (const auto &c : cases)
    {
        // Each case is replayed on a new control and source, a second time with the control
        // disabled.
        for (const bool enabled : {true, false})
        {
            EventLog log;
            RecordingDiscrete source{log, 0, c.max, c.start};
            auto control = c.make();
            recordEdits(*control, log);
            control->setSource(&source);
            control->setEnabled(enabled);
            c.drive(*control);
            EXPECT_EQ(log, enabled ? c.expected : EventLog{}) << c.what << (enabled ? "" : " (disabled)");
        }
    }
}

// ---- Jog button ----

struct JogTest : testing::Test
{
    // The fixture source runs 0 to 3 and starts at 1, so the left arrow goes to 0 and the right to
    // 2; popups log "popup".
    JogTest()
    {
        recordEdits(button, log);
        button.onShowPopup = [this] { log.push_back("popup"); };
        button.setSource(&source);
        button.setSize(100, 24);
    }
    EventLog log;
    RecordingDiscrete source{log, 0, 3, 1};
    JogUpDownButton button;
};

TEST_F(JogTest, ArrowsSitAtTheEndsOrBothAtTheRight)
{
    // At 24 pixels high each arrow is a 22-pixel square inset by one pixel. isOverControl includes
    // the top-left corner and excludes x 23 and x 99, the rectangles' exclusive right edges.
    EXPECT_EQ(button.leftButtonBound(), juce::Rectangle<int>(1, 1, 22, 22));
    EXPECT_EQ(button.rightButtonBound(), juce::Rectangle<int>(77, 1, 22, 22));
    EXPECT_TRUE(button.isOverControl({1, 1}));
    EXPECT_FALSE(button.isOverControl({23, 12}));
    EXPECT_TRUE(button.isOverControl({98, 22}));
    EXPECT_FALSE(button.isOverControl({99, 12}));
    // Layout 1 moves the left arrow to x 55, ending where the right one starts at 77.
    button.arrowLayout = 1;
    EXPECT_EQ(button.leftButtonBound(), juce::Rectangle<int>(55, 1, 22, 22));
    EXPECT_FALSE(button.isOverControl({10, 12}));
}

TEST_F(JogTest, PressesOpenTheMenuOnTheTextAndArrowsActOnRelease)
{
    struct Case
    {
        const char *what;
        std::function<void()> drive;
        EventLog expected;
    };
    // Arrows act only on a left release over them, never on the press. A press on the text between
    // them, a right press on an arrow or Shift+F10 shows the popup instead.
    const std::vector<Case> cases{
        {"press on an arrow", [&] { press(button, {10, 12}); }, {}},
        {"release on an arrow", [&] { release(button, {10, 12}); }, {"begin", "set 0", "end"}},
        {"release between the arrows", [&] { release(button, {50, 12}); }, {}},
        {"press on the text", [&] { press(button, {50, 12}); }, {"popup"}},
        {"right press on an arrow", [&] { press(button, {10, 12}, rightButton); }, {"popup"}},
        {"right release on an arrow", [&] { release(button, {10, 12}, rightButton); }, {}},
        {"Shift+F10", [&] { key(button, juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier); }, {"popup"}},
    };
    for (const auto &c : cases)
    {
        // Each row resets the value to 1 and clears the log, since the same button and source are
        // reused.
        source.value = 1;
        log.clear();
        c.drive();
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST_F(JogTest, ArrowsFollowTheSourcesJogSetting)
{
    source.setJogWrapsAtEnd(false);
    source.value = 0;
    click(button, {10, 12});
    // Clamped at the minimum, but still one complete gesture.
    EXPECT_EQ(log, (EventLog{"begin", "set 0", "end"}));
    // With wrapping on, the right arrow carries 3 round to 0.
    source.setJogWrapsAtEnd(true);
    source.value = 3;
    click(button, {90, 12});
    EXPECT_EQ(source.value, 0);
}

TEST_F(JogTest, AnInstalledBuilderStepsInMenuOrderAndShowsTheMenu)
{
    button.popupMenuBuilder = std::make_unique<DiscreteParamMenuBuilder>();
    auto *builder = button.popupMenuBuilder.get();
    builder->mode = DiscreteParamMenuBuilder::MenuMode::GROUP_LIST;
    // The menu order is 3, 1, 0, so from value 1 the right arrow steps to the next item, 0, and
    // the left arrow steps back from 0 to 1, following the menu rather than numeric order.
    builder->groupList = {{3, "a"}, {1, "a"}, {0, "b"}};
    int menusShown{0};
    // Counts each time the builder shows its menu; default options are enough here.
    builder->createMenuOptions = [&] {
        ++menusShown;
        return juce::PopupMenu::Options();
    };

    click(button, {90, 12});
    EXPECT_EQ(builder->data, &source);
    EXPECT_EQ(log, (EventLog{"begin", "set 0", "end"}));
    log.clear();
    click(button, {10, 12});
    EXPECT_EQ(log, (EventLog{"begin", "set 1", "end"}));

    log.clear();
    press(button, {50, 12});
    EXPECT_EQ(menusShown, 1);
    EXPECT_TRUE(log.empty()) << "onShowPopup must not run while a builder is installed";
    // Closes the menu the press opened and lets JUCE process the dismissal before the test ends.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
}

TEST_F(JogTest, WithoutSourceOnlyThePopupKeysAct)
{
    // Without a source the arrows and the text do nothing, but showPopup still runs onShowPopup.
    button.setSource(nullptr);
    click(button, {10, 12});
    click(button, {50, 12});
    EXPECT_TRUE(log.empty());
    button.showPopup({});
    EXPECT_EQ(log, EventLog{"popup"});
}

// ---- Multi-switch ----

TEST(MultiSwitch, PointsMapToCellsOfTheWholeComponent)
{
    struct Case
    {
        MultiSwitch::Direction direction;
        int maxCellSize;
        juce::Point<float> at;
        int expected;
    };
    using D = MultiSwitch::Direction;
    // A maximum cell size no control reaches, so the cells span the whole component.
    constexpr int unbounded = std::numeric_limits<int32_t>::max();
    // Points outside the component clamp to the first or last cell: y −30 gives 0, y 500 gives 3,
    // x −1 gives 0.
    const std::vector<Case> cases{
        {D::VERTICAL, unbounded, {48, 45}, 2}, // 45 / 20.5
        {D::VERTICAL, unbounded, {48, 81}, 3},
        {D::VERTICAL, unbounded, {48, 0}, 0},
        {D::VERTICAL, unbounded, {48, -30}, 0},
        {D::VERTICAL, unbounded, {48, 500}, 3},
        {D::VERTICAL, 15, {48, 70}, 3}, // k = 4, kept at the last cell
        {D::VERTICAL, 15, {48, 20}, 1},
        {D::HORIZONTAL, unbounded, {50, 5}, 2}, // 96 / 4 = 24 per cell
        {D::HORIZONTAL, unbounded, {-1, 5}, 0},
    };
    for (const auto &c : cases)
    {
        EventLog log;
        RecordingDiscrete source{log, 0, 3, 1};
        MultiSwitch sw(c.direction);
        sw.setSize(96, 82);
        sw.maxCellSize = c.maxCellSize;
        sw.setSource(&source);
        // Each case uses a fresh switch and a source starting at 1, so the press alone sets the
        // value.
        press(sw, c.at);
        EXPECT_EQ(source.value, c.expected) << c.at.toString() << " max cell " << c.maxCellSize;
    }
}

TEST(MultiSwitch, ARightPressOpensThePopupAndItsDragEditsNothing)
{
    EventLog log;
    RecordingDiscrete source{log, 0, 3, 0};
    MultiSwitch sw;
    sw.setSize(96, 82);
    recordEdits(sw, log);
    sw.onPopupMenu = [&](const juce::ModifierKeys &) { log.push_back("popup"); };
    sw.setSource(&source);
    // The right press shows the popup and marks the press as a popup press, and the drag that
    // follows is ignored instead of selecting cell 3.
    press(sw, {48, 5}, rightButton);
    drag(sw, {48, 70});
    EXPECT_EQ(log, EventLog{"popup"});
    EXPECT_TRUE(sw.pressOpenedPopup);
    // The next left press starts afresh.
    press(sw, {48, 70});
    EXPECT_EQ(source.value, 3);
}

TEST(MultiSwitch, NoCellNoEdit)
{
    EventLog log;
    RecordingDiscrete source{log, 0, 3, 1};
    MultiSwitch sw;
    recordEdits(sw, log);
    sw.setSource(&source);
    // Three ways to leave no cell to pick: zero height, a maximum cell size of 0, and a hidden
    // source; none of them logs anything.
    sw.setSize(96, 0);
    press(sw, {48, 0});
    sw.setSize(96, 82);
    sw.maxCellSize = 0;
    press(sw, {48, 40});
    source.hidden = true;
    sw.maxCellSize = 20;
    press(sw, {48, 70});
    EXPECT_TRUE(log.empty());
}

// ---- Toggle button ----

TEST(ToggleButton, AClickFlipsBetweenZeroAndOne)
{
    struct Case
    {
        int max, start, expected;
    };
    // Any nonzero value goes to 0 and 0 goes to 1; the row with range 0 to 2 shows that 2 flips to
    // 0.
    for (const auto &c : std::vector<Case>{{1, 1, 0}, {1, 0, 1}, {2, 2, 0}})
    {
        EventLog log;
        RecordingDiscrete source{log, 0, c.max, c.start};
        ToggleButton t;
        t.setSource(&source);
        click(t, {3, 3});
        EXPECT_EQ(source.value, c.expected) << c.max << " " << c.start;
    }
}

TEST(ToggleButton, KeysSetTheEndsAndTheDefault)
{
    struct Case
    {
        int code;
        bool answer;
        EventLog expected;
    };
    // On a 0 to 2 source starting at 1, Up and Home set the maximum, 2, while Down, End and Delete
    // set 0, the minimum and default. Code 93 asks for the popup and is consumed, and other keys
    // are refused.
    const std::vector<Case> cases{
        {juce::KeyPress::upKey, true, {"begin", "set 2", "end"}},
        {juce::KeyPress::homeKey, true, {"begin", "set 2", "end"}},
        {juce::KeyPress::downKey, true, {"begin", "set 0", "end"}},
        {juce::KeyPress::endKey, true, {"begin", "set 0", "end"}},
        {juce::KeyPress::deleteKey, true, {"begin", "set 0", "end"}},
        {93, true, {"popup"}},
        {juce::KeyPress::returnKey, false, {}},
        {'x', false, {}},
    };
    for (const auto &c : cases)
    {
        EventLog log;
        RecordingDiscrete source{log, 0, 2, 1};
        ToggleButton t;
        recordEdits(t, log);
        t.onPopupMenu = [&](const juce::ModifierKeys &) { log.push_back("popup"); };
        t.setSource(&source);
        EXPECT_EQ(key(t, c.code), c.answer) << c.code;
        EXPECT_EQ(log, c.expected) << c.code;
        // With keyboard edits off, every key in the table is refused, the popup key included.
        t.accessibilityProvider->keyboardEditsEnabled = false;
        EXPECT_FALSE(key(t, c.code));
    }
}

TEST(ToggleButton, APressAlwaysGetsItsEnd)
{
    EventLog log;
    RecordingDiscrete source{log, 0, 1, 0};
    ToggleButton t;
    recordEdits(t, log);
    t.setSource(&source);

    // Disabled between press and release: the gesture ends without a change.
    press(t, {3, 3});
    t.setEnabled(false);
    release(t, {3, 3});
    EXPECT_EQ(log, (EventLog{"begin", "end"}));

    // A release without its press ends nothing.
    log.clear();
    t.setEnabled(true);
    release(t, {3, 3});
    EXPECT_TRUE(log.empty());

    // Unbound: the click still frames an (empty) gesture.
    t.setSource(nullptr);
    click(t, {3, 3});
    EXPECT_EQ(log, (EventLog{"begin", "end"}));
}

TEST(ToggleButton, GlyphsSwitchTheModeAndTheRoleIsAToggle)
{
    ToggleButton t;
    // setGlyph switches to GLYPH mode, but a toggle already in TWO_GLYPHS keeps that mode when a
    // glyph is set.
    t.setGlyph(GlyphPainter::POWER);
    EXPECT_EQ(t.drawMode, ToggleButton::DrawMode::GLYPH);
    EXPECT_EQ(t.glyph, GlyphPainter::POWER);
    t.setDrawMode(ToggleButton::DrawMode::TWO_GLYPHS);
    t.setGlyph(GlyphPainter::LOCK);
    EXPECT_EQ(t.drawMode, ToggleButton::DrawMode::TWO_GLYPHS);
    EXPECT_EQ(t.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::toggleButton);
}

// ---- Menu button ----

struct MenuButtonTest : testing::Test
{
    MenuButtonTest()
    {
        button.setSize(100, 20);
        button.onClick = [this] { log.push_back("click"); };
        button.onJog = [this](int d) { log.push_back("jog " + std::to_string(d)); };
    }
    EventLog log;
    MenuButton button;
};

TEST_F(MenuButtonTest, WheelJogsPastAThresholdUpwardsPositive)
{
    struct Case
    {
        std::vector<float> deltas;
        EventLog expected;
    };
    // Wheel travel accumulates and must pass a threshold above 0.1 before it jogs: two 0.06
    // notches (0.12) make one jog of +1, −0.11 one of −1, and a single 0.1 nothing. Upward wheel
    // travel is positive.
    const std::vector<Case> cases{
        {{0.06f, 0.06f}, {"jog 1"}},
        {{-0.11f}, {"jog -1"}},
        {{0.1f}, {}},
    };
    for (const auto &c : cases)
    {
        log.clear();
        // Cleared before each row so travel left over from one row cannot trigger a jog in the
        // next.
        button.wheelAccumulator = 0;
        for (auto d : c.deltas)
            scroll(button, d);
        EXPECT_EQ(log, c.expected) << c.deltas.front();
    }
    // Without onJog the wheel is not accumulated at all.
    button.onJog = nullptr;
    button.wheelAccumulator = 0;
    scroll(button, 0.06f);
    EXPECT_FLOAT_EQ(button.wheelAccumulator, 0.f);
}

TEST_F(MenuButtonTest, KeysClickAndJogOnlyWithTheirCallback)
{
    struct Case
    {
        int code;
        bool answer;
        EventLog expected;
    };
    // Return clicks, Up and Left jog −1, and Down and Right jog +1, the opposite sign to the
    // wheel; Home is not handled.
    const std::vector<Case> cases{
        {juce::KeyPress::returnKey, true, {"click"}},
        {juce::KeyPress::upKey, true, {"jog -1"}},
        {juce::KeyPress::leftKey, true, {"jog -1"}},
        {juce::KeyPress::downKey, true, {"jog 1"}},
        {juce::KeyPress::rightKey, true, {"jog 1"}},
        {juce::KeyPress::homeKey, false, {}},
    };
    for (const auto &c : cases)
    {
        log.clear();
        EXPECT_EQ(key(button, c.code), c.answer) << c.code;
        EXPECT_EQ(log, c.expected) << c.code;
    }
    // With both callbacks cleared, no key is consumed.
    button.onClick = nullptr;
    button.onJog = nullptr;
    for (const auto &c : cases)
        EXPECT_FALSE(key(button, c.code)) << c.code;
}

TEST_F(MenuButtonTest, AnyButtonClicksAtThePressUnlessDisabled)
{
    // A right press counts as a press: isPressed stays set until the release, and exactly one
    // click is logged.
    press(button, {10, 10}, rightButton);
    EXPECT_TRUE(button.isPressed);
    release(button, {10, 10}, rightButton);
    EXPECT_FALSE(button.isPressed);
    EXPECT_EQ(log, EventLog{"click"});

    log.clear();
    // Disabled, the button ignores clicks and the wheel and refuses keys.
    button.setEnabled(false);
    click(button, {10, 10});
    scroll(button, 0.5f);
    EXPECT_FALSE(key(button, juce::KeyPress::returnKey));
    EXPECT_FALSE(key(button, juce::KeyPress::upKey));
    EXPECT_TRUE(log.empty());
}

TEST_F(MenuButtonTest, LabelAndTitle)
{
    // Before setLabelAndTitle the title is a fixed placeholder; afterwards the label and the title
    // are set separately.
    EXPECT_EQ(button.getTitle(), "Unlabeled Callback Button");
    button.setLabelAndTitle("Low Pass", "Filter 1 Model");
    EXPECT_EQ(button.label, "Low Pass");
    EXPECT_EQ(button.getTitle(), "Filter 1 Model");
    EXPECT_EQ(button.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::button);
}
} // namespace

// ---- Painting ----

struct DiscretePaintTest : testing::Test
{
    // Sets up the built-in style sheets, with an empty callback.
    DiscretePaintTest() { style::StyleSheet::initializeStyleSheets([] {}); }
    std::shared_ptr<style::StyleSheet> dark{
        style::StyleSheet::getBuiltInStyleSheet(style::StyleSheet::DARK)};
    EventLog log;
};

/** The brightest red, green or blue component in an area: how strongly something was drawn. */
int brightest(const juce::Image &img, juce::Rectangle<int> area)
{
    // Scans every pixel row by row and keeps the largest red, green or blue value, ignoring alpha.
    int m = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = img.getPixelAt(x, y);
            m = std::max({m, int(c.getRed()), int(c.getGreen()), int(c.getBlue())});
        }
    return m;
}

TEST_F(DiscretePaintTest, JogArrowsDimAtAStopAndLightUnderTheMouse)
{
    RecordingDiscrete source{log, 0, 3, 0};
    // At value 0 with wrapping off, the left arrow has nowhere to go, so it must render dimmer
    // than the right.
    source.setJogWrapsAtEnd(false);
    JogUpDownButton button;
    button.setStyle(dark);
    button.setSize(100, 24);
    button.setSource(&source);

    auto img = renderComponent(button);
    EXPECT_LT(brightest(img, button.leftButtonBound()), brightest(img, button.rightButtonBound()));

    // The jog button's hover colour from the dark sheet, matched within 20 per channel.
    const auto orange = dark->getColour(JogUpDownButton::Styles::styleClass,
                                        JogUpDownButton::Styles::jogbutton_hover);
    auto hasOrange = [&](juce::Rectangle<int> r) {
        return anyPixel(img.getClippedImage(r), [&](juce::Colour c) { return sameRgb(c, orange, 20); });
    };
    source.value = 1;
    button.hoverActive = true;
    // x 85 lies in the right arrow's rectangle (77 to 99), so only that arrow takes the hover
    // colour; x 50 lies between the arrows and lights neither.
    button.hoverPosition = {85.f, 3.f};
    img = renderComponent(button);
    EXPECT_TRUE(hasOrange(button.rightButtonBound()));
    EXPECT_FALSE(hasOrange(button.leftButtonBound()));
    button.hoverPosition = {50.f, 12.f};
    img = renderComponent(button);
    EXPECT_FALSE(hasOrange(button.getLocalBounds()));
}

TEST_F(DiscretePaintTest, SquareLightFillsItsInnerSquare)
{
    RecordingDiscrete source{log, 0, 1, 1};
    ToggleButton t;
    t.setStyle(dark);
    t.setDrawMode(ToggleButton::DrawMode::SQUARE_LIGHT);
    t.setSize(12, 12);
    // At value 1 the centre of the 12-pixel square is the label colour, and the corners stay fully
    // transparent.
    t.setSource(&source);
    const auto on = renderComponent(t);
    const auto label = dark->getColour(ToggleButton::Styles::styleClass, ToggleButton::Styles::labelcolor);
    EXPECT_TRUE(sameRgb(on.getPixelAt(6, 6), label));
    EXPECT_EQ(on.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(on.getPixelAt(11, 11).getAlpha(), 0);

    // Without a source the light is drawn off.
    t.setSource(nullptr);
    const auto off = renderComponent(t);
    EXPECT_FALSE(sameRgb(off.getPixelAt(6, 6), label));
}

TEST_F(DiscretePaintTest, AMultiSwitchWithNothingToChooseIsRed)
{
    MultiSwitch sw;
    sw.setStyle(dark);
    sw.setSize(40, 40);
    // Red marks a switch with nothing to choose: no source, or a single-value range of 2 to 2.
    // Raising the maximum to 3 ends it, and hiding the source paints nothing at all.
    EXPECT_EQ(renderComponent(sw).getPixelAt(20, 20), juce::Colours::red);
    RecordingDiscrete single{log, 2, 2, 2};
    sw.setSource(&single);
    EXPECT_EQ(renderComponent(sw).getPixelAt(20, 20), juce::Colours::red);
    single.mx = 3;
    EXPECT_NE(renderComponent(sw).getPixelAt(20, 20), juce::Colours::red);
    single.hidden = true;
    EXPECT_TRUE(paintedBounds(renderComponent(sw)).isEmpty());
}

// Every state a discrete control or menu button shows, in both skins: the colour at a
// point of the control where only that state's fill or mark is drawn.
TEST_F(DiscretePaintTest, StatesPaintTheirSkinsColours)
{
    using S = style::StyleSheet;
    using MS = MultiSwitch::Styles;
    using TB = ToggleButton::Styles;
    using MB = MenuButton::Styles;
    // The state a case draws: hover flag, disabled flag, source value (1 unless given) and hover
    // position.
    struct State
    {
        bool hovered{false}, disabled{false};
        int value{1};
        juce::Point<float> hoverAt{};
    };
    struct Case
    {
        const char *what;
        std::function<std::unique_ptr<juce::Component>(RecordingDiscrete &)> make;
        State state;
        juce::Point<int> probe;
        std::function<juce::Colour(const S &)> expected;
    };
    // Builds a lookup of one style property for whichever sheet is under test, capturing the class
    // and property by reference.
    auto colour = [](const auto &cls, const auto &prop) {
        return [&cls, &prop](const S &s) { return s.getColour(cls, prop); };
    };
    // A vertical switch over the 0 to 3 source; at value 1 the selected cell is the second, where
    // the probe at y 24 falls, and y 44 falls in the third.
    auto switch4 = [](RecordingDiscrete &src) -> std::unique_ptr<juce::Component> {
        auto s = std::make_unique<MultiSwitch>(MultiSwitch::Direction::VERTICAL);
        s->setSize(96, 82); // four cells of 20 from y = 1
        s->setSource(&src);
        return s;
    };
    // Returns a factory for a toggle labeled "Active" in the given draw mode and size.
    auto toggle = [](ToggleButton::DrawMode mode, int w, int h) {
        return [=](RecordingDiscrete &src) -> std::unique_ptr<juce::Component> {
            auto t = std::make_unique<ToggleButton>();
            t->setDrawMode(mode);
            t->label = "Active";
            t->setSize(w, h);
            t->setSource(&src);
            return t;
        };
    };
    // The menu button takes no source, so the argument is not used.
    auto menuButton = [](RecordingDiscrete &) -> std::unique_ptr<juce::Component> {
        auto b = std::make_unique<MenuButton>();
        b->setLabelAndTitle("Init", "Patch");
        b->setSize(100, 20); // fill from (1, 1); the arrow's middle at (91, 9)
        return b;
    };
    const auto &msClass = MultiSwitch::Styles::styleClass;
    const auto &tbClass = ToggleButton::Styles::styleClass;
    const auto &mbClass = MenuButton::Styles::styleClass;
    const auto labeled = toggle(ToggleButton::DrawMode::LABELED, 80, 22);
    const auto light = toggle(ToggleButton::DrawMode::SQUARE_LIGHT, 12, 12);
    // A disabled selected cell must show valuebg at half alpha over background, and a hovered
    // disabled cell plain background. On the labeled toggle, hover replaces the fill whether on or
    // off, but not when disabled.
    const std::vector<Case> cases{
        {"switch, selected cell", switch4, {}, {6, 24}, colour(msClass, MS::valuebg)},
        {"switch, selected cell, disabled", switch4, {false, true}, {6, 24},
         [&](const S &s) {
             return s.getColour(msClass, MS::background).overlaidWith(s.getColour(msClass, MS::valuebg).withAlpha(0.5f));
         }},
        {"switch, other cell", switch4, {}, {6, 44}, colour(msClass, MS::background)},
        {"switch, hovered cell", switch4, {true, false, 1, {48.f, 50.f}}, {6, 44}, colour(msClass, MS::unselected_hover)},
        {"switch, hovered cell, disabled", switch4, {true, true, 1, {48.f, 50.f}}, {6, 44},
         colour(msClass, MS::background)},
        {"labeled toggle, on", labeled, {}, {5, 9}, colour(tbClass, TB::fill)},
        {"labeled toggle, on, hovered", labeled, {true}, {5, 9}, colour(tbClass, TB::fill_hover)},
        {"labeled toggle, off, hovered", labeled, {true, false, 0}, {5, 9}, colour(tbClass, TB::fill_hover)},
        {"labeled toggle, off, hovered, disabled", labeled, {true, true, 0}, {5, 9}, colour(tbClass, TB::fill)},
        {"square light, on", light, {}, {6, 6}, colour(tbClass, TB::labelcolor)},
        {"square light, on, hovered", light, {true}, {6, 6}, colour(tbClass, TB::labelcolor_hover)},
        {"square light, off", light, {false, false, 0}, {6, 6}, colour(tbClass, TB::background)},
        {"square light, off, hovered", light, {true, false, 0}, {6, 6}, colour(tbClass, TB::background_hover)},
        {"menu button", menuButton, {}, {96, 4}, colour(mbClass, MB::fill)},
        {"menu button, arrow", menuButton, {}, {91, 9}, colour(mbClass, MB::labelcolor)},
        {"menu button, arrow, hovered", menuButton, {true}, {91, 9}, colour(mbClass, MB::menuarrow_hover)},
        {"menu button, arrow, disabled", menuButton, {false, true}, {91, 9},
         [&](const S &s) {
             return s.getColour(mbClass, MB::fill).overlaidWith(s.getColour(mbClass, MB::labelcolor).withAlpha(0.5f));
         }},
        {"menu button, disabled", menuButton, {false, true}, {96, 4}, colour(mbClass, MB::fill)},
    };
    // Every case runs against both the dark and the light built-in sheet.
    for (auto type : {S::DARK, S::LIGHT})
    {
        const auto sheet = S::getBuiltInStyleSheet(type);
        for (const auto &c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (type == S::DARK ? ", dark" : ", light"));
            RecordingDiscrete source{log, 0, 3, c.state.value};
            auto control = c.make(source);
            // Every control made here is a style consumer, hence the reference cast. The hover
            // fields live on different bases for the discrete editors and the menu button, so each
            // is set through its own cast.
            dynamic_cast<style::StyleConsumer &>(*control).setStyle(sheet);
            control->setEnabled(!c.state.disabled);
            if (auto *d = dynamic_cast<DiscreteParamEditor *>(control.get()))
            {
                d->hoverActive = c.state.hovered;
                d->hoverPosition = c.state.hoverAt;
            }
            else if (auto *b = dynamic_cast<MenuButton *>(control.get()))
            {
                b->hoverActive = c.state.hovered;
            }
            const auto painted = renderComponent(*control).getPixelAt(c.probe.x, c.probe.y);
            const auto want = c.expected(*sheet);
            // The probe pixel must be fully opaque, so no background shows through, and match the
            // expected colour within 3 per channel.
            EXPECT_EQ(painted.getAlpha(), 255);
            EXPECT_TRUE(sameRgb(painted, want, 3)) << painted.toDisplayString(true).toStdString() << " for "
                                                   << want.toDisplayString(true).toStdString();
        }
    }
}

// The power glyphs of the routing panel: the value colour when on, the label colour
// when off, each with its hover colour under the mouse.
TEST_F(DiscretePaintTest, PowerGlyphsTakeTheOnOffAndHoverColours)
{
    using S = style::StyleSheet;
    using TB = ToggleButton::Styles;
    struct Case
    {
        int value;
        bool hovered;
        const style::StyleSheet::Property &expected;
    };
    // When on, the glyph takes value or value_hover; when off, labelcolor or labelcolor_hover.
    const Case cases[]{{1, false, TB::value}, {1, true, TB::value_hover}, {0, false, TB::labelcolor},
                       {0, true, TB::labelcolor_hover}};
    for (auto type : {S::DARK, S::LIGHT})
    {
        const auto sheet = S::getBuiltInStyleSheet(type);
        for (const auto &c : cases)
        {
            SCOPED_TRACE(std::to_string(c.value) + (c.hovered ? " hovered" : "") + (type == S::DARK ? " dark" : " light"));
            RecordingDiscrete source{log, 0, 1, c.value};
            ToggleButton t;
            t.setStyle(sheet);
            t.setGlyph(GlyphPainter::POWER);
            t.setSize(20, 20);
            t.setSource(&source);
            t.hoverActive = c.hovered;
            const auto img = renderComponent(t);
            // The most opaque pixel is inside a stroke, where the glyph's colour is unblended.
            juce::Colour strongest = juce::Colours::transparentBlack;
            for (int y = 0; y < img.getHeight(); ++y)
                for (int x = 0; x < img.getWidth(); ++x)
                    if (img.getPixelAt(x, y).getAlpha() > strongest.getAlpha())
                        strongest = img.getPixelAt(x, y);
            // An alpha above 200 shows that a stroke was found and not just an antialiased edge.
            EXPECT_GT(strongest.getAlpha(), 200);
            EXPECT_TRUE(sameRgb(strongest, sheet->getColour(ToggleButton::Styles::styleClass, c.expected), 3))
                << strongest.toDisplayString(true).toStdString();
        }
    }
}
