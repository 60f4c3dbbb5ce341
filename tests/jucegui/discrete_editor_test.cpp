/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "discrete-test-helpers.h"

#include "ovk/jucegui/components/DiscreteParamEditor.h"
#include "ovk/jucegui/components/DiscreteParamMenuBuilder.h"

namespace
{
using namespace ovk::jucegui;
using namespace ovk::jucegui::test;
using components::DiscreteParamEditor;
using components::DiscreteParamMenuBuilder;
using MenuMode = DiscreteParamMenuBuilder::MenuMode;

// Counts how often `w` appears in the shared `registeredItems`, so a test can see the editor join
// the idle timer on mouse enter and leave it on mouse exit.
size_t WithIdleTimerRegistered(components::WithIdleTimer &w)
{
    return components::WithIdleTimer::registeredItems.count(&w);
}

/** An editor bound to a 0..3 source at 1 that records edits, wheel events and popups. */
struct DiscreteEditorTest : testing::Test
{
    // The callbacks are installed before `setSource`, so every event from the binding onward lands
    // in `log`. The 40x20 size gives mouse events an area to fall in: the hover test's exit point
    // at x = 50 lies outside it.
    DiscreteEditorTest()
    {
        recordEdits(editor, log);
        editor.onWheelEditOccurred = [this] { log.push_back("wheel"); };
        editor.onPopupMenu = [this](const juce::ModifierKeys &) { log.push_back("popup"); };
        editor.setSource(&source);
        editor.setSize(40, 20);
    }

    // `log` must be declared before `source`, because `source` is built with a reference to it and
    // members are initialised in declaration order. `editor` comes last, so it is destroyed first,
    // while the source it is bound to still exists.
    EventLog log;
    RecordingDiscrete source{log, 0, 3, 1};
    DiscreteParamEditor editor;
};

TEST_F(DiscreteEditorTest, WheelStepsPastAThresholdAndReportsEveryEvent)
{
    struct Case
    {
        std::vector<float> deltas;
        EventLog expected;
    };
    // Scrolling up (positive deltaY) goes to the previous value.
    const std::vector<Case> cases{
        {{0.03f, 0.03f}, {"wheel", "begin", "set 0", "end", "wheel"}},
        {{0.05f}, {"wheel"}},
        {{-0.06f}, {"begin", "set 2", "end", "wheel"}},
        {{-0.06f, -0.04f}, {"begin", "set 2", "end", "wheel", "wheel"}},
    };
    for (const auto &c : cases)
    {
        // Each case starts from value 1 with an empty accumulator, so leftover travel from the
        // previous case cannot push the next one over the threshold.
        source.value = 1;
        editor.wheelAccumulator = 0;
        log.clear();
        for (auto d : c.deltas)
            scroll(editor, d);
        EXPECT_EQ(log, c.expected) << "first delta " << c.deltas.front();
    }
}

// At the maximum of 3, a downward scroll of -0.1 (past the threshold above) stays at 3 when the
// source does not wrap, and moves to 0 when it does.
TEST_F(DiscreteEditorTest, WheelFollowsTheSourcesJogSettingAtTheEnds)
{
    source.value = 3;
    source.setJogWrapsAtEnd(false);
    scroll(editor, -0.1f);
    EXPECT_EQ(source.value, 3);
    source.setJogWrapsAtEnd(true);
    scroll(editor, -0.1f);
    EXPECT_EQ(source.value, 0);
}

// Up adds one and Down subtracts one, both wrapping round the 0..3 range, yet they answer false.
// Home, End and Delete answer true. Shift+F10 and key code 93 ask for the popup. Plain F10, Return
// and 'a' neither edit nor answer.
TEST_F(DiscreteEditorTest, KeysEditAndAnswerAsTheyShould)
{
    struct Case
    {
        int code;
        juce::ModifierKeys mods;
        int start;
        bool wraps;
        bool answer;
        EventLog expected;
    };
    const auto shift = juce::ModifierKeys::shiftModifier;
    const std::vector<Case> cases{
        {juce::KeyPress::upKey, {}, 1, true, false, {"begin", "set 2", "end"}},
        {juce::KeyPress::downKey, {}, 1, true, false, {"begin", "set 0", "end"}},
        // Up and Down wrap even where the source's own jog would stop.
        {juce::KeyPress::upKey, {}, 3, false, false, {"begin", "set 0", "end"}},
        {juce::KeyPress::downKey, {}, 0, false, false, {"begin", "set 3", "end"}},
        // Home is the maximum, End the minimum, Delete the default (the minimum here).
        {juce::KeyPress::homeKey, {}, 1, true, true, {"begin", "set 3", "end"}},
        {juce::KeyPress::endKey, {}, 1, true, true, {"begin", "set 0", "end"}},
        {juce::KeyPress::deleteKey, {}, 2, true, true, {"begin", "set 0", "end"}},
        {juce::KeyPress::F10Key, shift, 1, true, false, {"popup"}},
        {93, {}, 1, true, false, {"popup"}},
        {juce::KeyPress::F10Key, {}, 1, true, false, {}},
        {juce::KeyPress::returnKey, {}, 1, true, false, {}},
        {'a', {}, 1, true, false, {}},
    };
    for (const auto &c : cases)
    {
        source.value = c.start;
        source.setJogWrapsAtEnd(c.wraps);
        log.clear();
        // Both the handled flag and the events are checked, because Up and Down edit while still
        // answering false.
        EXPECT_EQ(key(editor, c.code, c.mods), c.answer) << "key " << c.code;
        EXPECT_EQ(log, c.expected) << "key " << c.code;
    }
}

// Shift+Return is not handled and edits nothing. It only prints a line naming the editor's source
// file and " Unused Accessible Action".
TEST_F(DiscreteEditorTest, ShiftReturnOnlyLogsALine)
{
    // Capture has to start before the key press, or the printed line goes to the real stdout and
    // the search below fails.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(key(editor, juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier));
    const auto out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("DiscreteParamEditor.cpp:"), std::string::npos) << out;
    EXPECT_NE(out.find(" Unused Accessible Action\n"), std::string::npos) << out;
    EXPECT_TRUE(log.empty());
}

// With keyboard edits turned off, Home is refused. With no source, Home and key code 93 are
// refused too. The wheel still reports its event but makes no gesture.
TEST_F(DiscreteEditorTest, NoKeyActsWithoutSourceOrWithKeyboardEditsOff)
{
    // The flag lives on the accessibility provider and gates key edits, not only accessible ones.
    editor.accessibilityProvider->keyboardEditsEnabled = false;
    EXPECT_FALSE(key(editor, juce::KeyPress::homeKey));
    editor.accessibilityProvider->keyboardEditsEnabled = true;
    editor.setSource(nullptr);
    EXPECT_FALSE(key(editor, juce::KeyPress::homeKey));
    EXPECT_FALSE(key(editor, 93));
    scroll(editor, 0.1f);
    EXPECT_EQ(log, EventLog{"wheel"});
}

// A disabled editor refuses every key. Its wheel does not even report "wheel", since the log stays
// empty. Its accessible value is read-only and ignores both setters, so the source keeps its value
// of 1.
TEST_F(DiscreteEditorTest, ADisabledEditorEditsNothing)
{
    editor.setEnabled(false);
    for (int code : {int(juce::KeyPress::upKey), int(juce::KeyPress::homeKey),
                     int(juce::KeyPress::deleteKey), 93})
        EXPECT_FALSE(key(editor, code));
    scroll(editor, 0.2f);
    // A handler built by hand reads the editor's enabled state just as the on-screen one would.
    auto handler = editor.createAccessibilityHandler();
    auto *value = handler->getValueInterface();
    EXPECT_TRUE(value->isReadOnly());
    value->setValue(2);
    value->setValueAsString("2");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(source.value, 1);
}

// Entering snaps the hover point to whole pixels: 3.7 and 4.2 both become 4. It clears any wheel
// travel and registers the editor with the idle timer.
TEST_F(DiscreteEditorTest, HoverFollowsTheMouseAndResetsTheWheel)
{
    editor.wheelAccumulator = 0.04;
    editor.mouseEnter(mouseEvent(editor, {3.7f, 4.2f}));
    EXPECT_TRUE(editor.hoverActive);
    EXPECT_EQ(editor.hoverPosition, juce::Point<float>(4.f, 4.f));
    EXPECT_DOUBLE_EQ(editor.wheelAccumulator, 0.0);
    EXPECT_EQ(WithIdleTimerRegistered(editor), 1u);

    // A move stores the point both as the float hover position and as the integer idle position.
    editor.mouseMove(mouseEvent(editor, {12.f, 7.f}));
    EXPECT_EQ(editor.hoverPosition, juce::Point<float>(12.f, 7.f));
    EXPECT_EQ(editor.lastIdleMousePosition, juce::Point<int32_t>(12, 7));

    // Leaving drops hover, clears the wheel travel and unregisters the editor. It keeps the last
    // move point (12, 7) rather than the exit point (50, 7).
    editor.wheelAccumulator = 0.04;
    editor.mouseExit(mouseEvent(editor, {50.f, 7.f}));
    EXPECT_FALSE(editor.hoverActive);
    EXPECT_DOUBLE_EQ(editor.wheelAccumulator, 0.0);
    EXPECT_EQ(WithIdleTimerRegistered(editor), 0u);
    EXPECT_EQ(editor.hoverPosition, juce::Point<float>(12.f, 7.f));
}

// Rebinding removes the editor from the old source's listeners and adds it to the new one's. The
// title follows the new source, here "Mode". Binding the same source twice keeps a single listener
// entry.
TEST_F(DiscreteEditorTest, ChangingTheSourceLeavesTheOldOne)
{
    RecordingDiscrete other{log, 0, 1, 0};
    editor.setSource(&other);
    EXPECT_EQ(source.editorListeners.count(&editor), 0u);
    EXPECT_EQ(other.editorListeners.count(&editor), 1u);
    EXPECT_EQ(editor.getTitle(), "Mode");
    editor.setSource(&other);
    EXPECT_EQ(other.editorListeners.size(), 1u);
}

// Destroying a source clears the pointer in every editor bound to it, here two, so a later key is
// refused instead of reaching freed memory.
TEST_F(DiscreteEditorTest, AVanishedSourceUnbindsTheEditor)
{
    auto doomed = std::make_unique<RecordingDiscrete>(log, 0, 3, 1);
    DiscreteParamEditor second;
    editor.setSource(doomed.get());
    second.setSource(doomed.get());
    doomed.reset();
    EXPECT_EQ(editor.source, nullptr);
    EXPECT_EQ(second.source, nullptr);
    EXPECT_FALSE(key(editor, juce::KeyPress::homeKey));
    EXPECT_TRUE(log.empty());
}

// The accessible value mirrors the source: value 1 reads as 1.0 and "1", with range 0..3 in steps
// of 1.
TEST_F(DiscreteEditorTest, AccessibleValueIsCheckedAndClamped)
{
    // JUCE hands out the component's own handler only on screen; the editor's is the same kind.
    auto handler = editor.createAccessibilityHandler();
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::slider);
    auto *value = handler->getValueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(value->isReadOnly());
    EXPECT_DOUBLE_EQ(value->getCurrentValue(), 1.0);
    EXPECT_EQ(value->getCurrentValueAsString(), "1");
    const auto range = value->getRange();
    EXPECT_TRUE(range.isValid());
    EXPECT_DOUBLE_EQ(range.getMinimumValue(), 0.0);
    EXPECT_DOUBLE_EQ(range.getMaximumValue(), 3.0);
    EXPECT_DOUBLE_EQ(range.getInterval(), 1.0);

    // `setValue` drops the fraction rather than rounding, so 2.9 becomes 2. Values outside the
    // range are clamped: 99 gives 3, and -1e300 gives 0 without overflowing an int. NaN and
    // infinity make no gesture at all.
    struct Case
    {
        double in;
        EventLog expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases{
        {2.9, {"begin", "set 2", "end"}},
        {-0.7, {"begin", "set 0", "end"}},
        {99.0, {"begin", "set 3", "end"}},
        {-1e300, {"begin", "set 0", "end"}},
        {std::nan(""), {}},
        {inf, {}},
    };
    for (const auto &c : cases)
    {
        log.clear();
        value->setValue(c.in);
        EXPECT_EQ(log, c.expected) << c.in;
    }

    // The string path clamps "7" to 3. For "inf" it opens and closes a gesture but sets nothing,
    // unlike `setValue(inf)`, which opens no gesture.
    log.clear();
    value->setValueAsString("7");
    EXPECT_EQ(log, (EventLog{"begin", "set 3", "end"}));
    log.clear();
    value->setValueAsString("inf");
    EXPECT_EQ(log, (EventLog{"begin", "end"}));
}

// Without a source the value is read-only and reads 0.0 and "". Its range is invalid and both
// setters are ignored.
TEST_F(DiscreteEditorTest, AccessibleValueWithoutSourceIsNeutral)
{
    editor.setSource(nullptr);
    auto handler = editor.createAccessibilityHandler();
    auto *value = handler->getValueInterface();
    EXPECT_TRUE(value->isReadOnly());
    EXPECT_DOUBLE_EQ(value->getCurrentValue(), 0.0);
    EXPECT_EQ(value->getCurrentValueAsString(), "");
    EXPECT_FALSE(value->getRange().isValid());
    value->setValue(2);
    value->setValueAsString("2");
    EXPECT_TRUE(log.empty());

    // A single-valued source has no range JUCE could represent.
    RecordingDiscrete single{log, 2, 2, 2};
    // A source whose only value is 2 still yields an invalid range.
    editor.setSource(&single);
    EXPECT_FALSE(value->getRange().isValid());
}

// ---- The choice menu ----

/** The texts of a menu's entries in order; submenus as "name>", ticks as "*". */
std::vector<std::string> describe(juce::PopupMenu &m)
{
    // The iterator is created non-recursive, so each submenu is flattened by the recursive call
    // below instead. A submenu reads as "name>" followed by its items, and a trailing "*" marks a
    // ticked entry. For example, "B> 4**" is a ticked submenu B holding a ticked 4.
    std::vector<std::string> out;
    for (juce::PopupMenu::MenuItemIterator it(m, false); it.next();)
    {
        auto &i = it.getItem();
        std::string s = i.isSeparator ? "---" : i.text.toStdString();
        if (i.isSectionHeader)
            s = "[" + s + "]";
        if (i.subMenu)
        {
            s += ">";
            for (const auto &sub : describe(*i.subMenu))
                s += " " + sub;
        }
        if (i.isTicked)
            s += "*";
        out.push_back(s);
    }
    return out;
}

// A linear menu is a header with the source's name, a separator, then each value from the minimum
// to the maximum. Only the current value, 4, is ticked.
TEST_F(DiscreteEditorTest, LinearMenuListsEveryValueUnderTheLabel)
{
    RecordingDiscrete twoToFive{log, 2, 5, 4};
    auto builder = std::make_shared<DiscreteParamMenuBuilder>();
    builder->data = &twoToFive;
    auto menu = builder->buildMenu(&editor);
    EXPECT_EQ(describe(menu), (std::vector<std::string>{"[Mode]", "---", "2", "3", "4*", "5"}));

    // With no data the builder still returns a menu, holding a single error header.
    builder->data = nullptr;
    auto empty = builder->buildMenu(&editor);
    EXPECT_EQ(describe(empty), std::vector<std::string>{"[ERROR: No discrete data]"});
}

// Adjacent values with the same group name share one submenu, and an empty name gives a plain
// item. With 4 current, both its submenu B and the item 4 are ticked.
TEST_F(DiscreteEditorTest, GroupListMakesOneSubmenuPerRunOfAGroup)
{
    RecordingDiscrete src{log, 1, 4, 1};
    auto builder = std::make_shared<DiscreteParamMenuBuilder>();
    builder->mode = MenuMode::GROUP_LIST;
    builder->data = &src;
    builder->groupList = {{1, "A"}, {2, "A"}, {3, ""}, {4, "B"}};

    const std::vector<std::pair<int, std::vector<std::string>>> cases{
        {1, {"[Mode]", "---", "A> 1* 2*", "3", "B> 4"}},
        {4, {"[Mode]", "---", "A> 1 2", "3", "B> 4**"}},
        {3, {"[Mode]", "---", "A> 1 2", "3*", "B> 4"}},
    };
    for (const auto &[current, expected] : cases)
    {
        src.value = current;
        auto menu = builder->buildMenu(&editor);
        EXPECT_EQ(describe(menu), expected) << "current " << current;
    }

    // Groups are runs, not sets: A, B, A gives two separate A submenus, with B's 2 ticked.
    src.value = 2;
    builder->groupList = {{1, "A"}, {2, "B"}, {3, "A"}};
    auto split = builder->buildMenu(&editor);
    EXPECT_EQ(describe(split), (std::vector<std::string>{"[Mode]", "---", "A> 1", "B> 2**", "A> 3"}));
}

// A linear jog steps from `from` and wraps: 3 + 1 gives 0, 0 - 1 gives 3.
TEST_F(DiscreteEditorTest, JogFromValueFollowsMenuOrder)
{
    RecordingDiscrete src{log, 0, 3, 1};
    auto builder = std::make_shared<DiscreteParamMenuBuilder>();
    builder->data = &src;

    struct Case
    {
        MenuMode mode;
        std::vector<std::pair<int, std::string>> groups;
        int current, from, direction, expected;
    };
    const std::vector<std::pair<int, std::string>> g{{2, "x"}, {0, "x"}, {3, "y"}};
    // In the grouped cases, current 2 + 1 gives 0, the entry after 2 in the list, and 2 - 1 wraps
    // to 3 at the list's end. A direction of 0, or a mode value that is not a known mode, returns
    // `from` (9) unchanged.
    const std::vector<Case> cases{
        {MenuMode::LINEAR, {}, 0, 3, +1, 0},
        {MenuMode::LINEAR, {}, 0, 0, -1, 3},
        {MenuMode::LINEAR, {}, 0, 1, +1, 2},
        // Grouped menus step from the source's value through the list, not from `from`.
        {MenuMode::GROUP_LIST, g, 2, 9, +1, 0},
        {MenuMode::GROUP_LIST, g, 3, 9, +1, 0},
        {MenuMode::GROUP_LIST, g, 1, 9, +1, 0},
        {MenuMode::GROUP_LIST, g, 0, 9, -1, 2},
        {MenuMode::GROUP_LIST, g, 2, 9, -1, 3},
        {MenuMode::GROUP_LIST, g, 1, 9, -1, 3},
        {MenuMode::GROUP_LIST, g, 2, 9, 0, 9},
        {MenuMode::GROUP_LIST, {}, 2, 9, -1, 3},
        {MenuMode::GROUP_LIST, {}, 2, 9, +1, 0},
        {MenuMode(7), {}, 2, 9, +1, 9},
    };
    for (const auto &c : cases)
    {
        builder->mode = c.mode;
        builder->groupList = c.groups;
        src.value = c.current;
        EXPECT_EQ(builder->jogFromValue(c.from, c.direction), c.expected)
            << "mode " << int(c.mode) << " current " << c.current << " dir " << c.direction;
    }
}

// Choosing an item makes exactly one begin/set/end gesture.
TEST_F(DiscreteEditorTest, AChosenItemIsOneGesture)
{
    auto builder = std::make_shared<DiscreteParamMenuBuilder>();
    builder->data = &source;
    auto menu = builder->buildMenu(&editor);
    itemNamed(menu, "3")->action();
    EXPECT_EQ(log, (EventLog{"begin", "set 3", "end"}));
}

// Each case destroys or unbinds something after the menu is built, then chooses an item. The item
// must notice and do nothing rather than touch a dead object.
TEST_F(DiscreteEditorTest, AnItemChosenAfterItsSourceOrEditorIsGoneDoesNothing)
{
    struct Case
    {
        const char *what;
        MenuMode mode;
        std::function<void(std::unique_ptr<RecordingDiscrete> &,
                           std::unique_ptr<DiscreteParamEditor> &)>
            meanwhile;
    };
    const std::vector<Case> cases{
        {"source destroyed", MenuMode::LINEAR, [](auto &s, auto &) { s.reset(); }},
        {"source destroyed", MenuMode::GROUP_LIST, [](auto &s, auto &) { s.reset(); }},
        {"editor destroyed", MenuMode::LINEAR, [](auto &, auto &e) { e.reset(); }},
        {"editor destroyed", MenuMode::GROUP_LIST, [](auto &, auto &e) { e.reset(); }},
        {"editor unbound", MenuMode::LINEAR, [](auto &, auto &e) { e->setSource(nullptr); }},
    };
    for (const auto &c : cases)
    {
        // A fresh source and editor for each case, so a destroyed object never leaks into the next
        // case.
        auto src = std::make_unique<RecordingDiscrete>(log, 0, 3, 1);
        auto ed = std::make_unique<DiscreteParamEditor>();
        recordEdits(*ed, log);
        ed->setSource(src.get());

        auto builder = std::make_shared<DiscreteParamMenuBuilder>();
        builder->mode = c.mode;
        builder->data = src.get();
        builder->groupList = {{2, "G"}};
        auto menu = builder->buildMenu(ed.get());
        // The menu's items are all that is left of the builder now.
        builder.reset();

        c.meanwhile(src, ed);
        log.clear();
        itemNamed(menu, "2")->action();
        EXPECT_TRUE(log.empty()) << c.what << " mode " << int(c.mode);
    }
}

// With the builder's last shared owner gone, a grouped item still sets its value.
TEST_F(DiscreteEditorTest, AGroupedItemOutlivesItsBuildersOwner)
{
    auto builder = std::make_shared<DiscreteParamMenuBuilder>();
    builder->mode = MenuMode::GROUP_LIST;
    builder->data = &source;
    builder->groupList = {{2, "G"}};
    auto menu = builder->buildMenu(&editor);
    builder.reset();
    itemNamed(menu, "2")->action();
    EXPECT_EQ(log, (EventLog{"begin", "set 2", "end"}));
}

// The same grouped menu is built with the builder on the stack, in a `unique_ptr` and in a
// `shared_ptr`. Building must not throw in any of them, and the item must still work once the
// builder is gone.
TEST_F(DiscreteEditorTest, AGroupedMenuWorksHoweverItsBuilderIsOwned)
{
    auto fill = [this](DiscreteParamMenuBuilder &b) -> DiscreteParamMenuBuilder & {
        b.mode = MenuMode::GROUP_LIST;
        b.data = &source;
        b.groupList = {{1, "G"}, {2, "G"}};
        return b;
    };
    // Each builds the menu and lets its builder go before the item is chosen.
    const std::vector<std::pair<const char *, std::function<juce::PopupMenu()>>> owners{
        {"on the stack",
         [&] {
             DiscreteParamMenuBuilder b;
             return fill(b).buildMenu(&editor);
         }},
        {"unique_ptr",
         [&] {
             auto b = std::make_unique<DiscreteParamMenuBuilder>();
             return fill(*b).buildMenu(&editor);
         }},
        {"shared_ptr",
         [&] {
             auto b = std::make_shared<DiscreteParamMenuBuilder>();
             return fill(*b).buildMenu(&editor);
         }},
    };
    for (const auto &[owner, build] : owners)
    {
        juce::PopupMenu menu;
        // An `ASSERT` here ends the test on a throw, because `menu` would stay empty and
        // `itemNamed` would then have nothing to find.
        ASSERT_NO_THROW(menu = build()) << owner;
        log.clear();
        itemNamed(menu, "2")->action();
        EXPECT_EQ(log, (EventLog{"begin", "set 2", "end"})) << owner;
    }
}

// The item for 3 is made while 3 is valid. After `source.mx` is set to 1, choosing it sets 1, so
// limiting happens when the item is chosen, not when it is built.
TEST_F(DiscreteEditorTest, AnItemIsClampedToTheRangeWhenChosen)
{
    auto builder = std::make_shared<DiscreteParamMenuBuilder>();
    builder->data = &source;
    auto menu = builder->buildMenu(&editor);
    source.mx = 1;
    itemNamed(menu, "3")->action();
    EXPECT_EQ(log, (EventLog{"begin", "set 1", "end"}));
}

/** The desktop's windows that are not in `known`: the menu windows opened since. */
juce::Component *newDesktopWindow(const std::vector<juce::Component *> &known)
{
    // Returns the first desktop component missing from `known`, or nullptr once every window is
    // one seen before.
    auto &desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto *c = desktop.getComponent(i); std::find(known.begin(), known.end(), c) == known.end())
            return c;
    return nullptr;
}

// A snapshot of the current desktop windows, taken so that a menu opened later can be told apart
// from them.
std::vector<juce::Component *> desktopWindows()
{
    std::vector<juce::Component *> all;
    auto &desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        all.push_back(desktop.getComponent(i));
    return all;
}

// A real popup is driven through JUCE twice: once with the source alive, where choosing "1" must
// make one gesture, and once with the source destroyed while the menu is open, where it must do
// nothing.
TEST_F(DiscreteEditorTest, ASourceDestroyedWhileItsMenuIsOpen)
{
    for (const bool destroy : {false, true})
    {
        // The source starts at 0, so its entries read 0, 1, 2, 3.
        auto src = std::make_unique<RecordingDiscrete>(log, 0, 3, 0);
        juce::Component window;
        window.setSize(200, 100);
        // The editor needs a real window on the desktop for the popup to have a peer to attach to.
        window.addToDesktop(0);
        window.setVisible(true);
        DiscreteParamEditor ed;
        recordEdits(ed, log);
        ed.setBounds(10, 10, 40, 20);
        window.addAndMakeVisible(ed);
        ed.setSource(src.get());
        // JUCE closes an open menu on its next mouse-timer tick while no window of the
        // process has the X focus: without it the menu survives only on an idle machine.
        ASSERT_TRUE(plenna_test::waitUntil([] { return juce::Process::isForegroundProcess(); },
                                           [&] {
                                               if (auto *peer = window.getPeer())
                                                   peer->grabFocus();
                                               pumpMessages();
                                               juce::Thread::sleep(2);
                                           }))
            << "the window never got the X focus";
        pumpMessages();
        // Taken after pumping, so windows still settling from the focus wait are not mistaken for
        // the menu.
        const auto before = desktopWindows();

        // The editor's default popup: the linear menu, opened asynchronously (on a
        // loaded machine, or an instrumented build, a pump or two later).
        ed.showPopup({});
        // The menu opens on a later message, as soon as a loaded machine gets to it.
        juce::Component *menuWindow = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (menuWindow = newDesktopWindow(before)) != nullptr; }))
            << "the menu never opened";

        // Destroying the source only now, after the menu is on screen, tests an item whose source
        // dies while it is displayed.
        if (destroy)
            src.reset();
        log.clear();
        // Down twice highlights the second value ("1"), Return chooses it.
        menuWindow->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        menuWindow->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        menuWindow->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // It closes the same way.
        EXPECT_TRUE(pumpUntil([&] { return newDesktopWindow(before) == nullptr; })) << "the menu never closed";
        pumpMessages();

        if (destroy)
            EXPECT_TRUE(log.empty());
        else
            EXPECT_EQ(log, (EventLog{"begin", "set 1", "end"}));
        // Dismissing any menu still open keeps it from surviving into the next pass or the next
        // test.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages();
    }
}
} // namespace
