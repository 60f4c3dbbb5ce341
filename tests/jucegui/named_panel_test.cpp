/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <cmath>

#include "discrete-test-helpers.h"
#include "render-support.h"

#include "ovk/jucegui/components/NamedPanel.h"
#include "ovk/jucegui/components/ToggleButton.h"
#include "ovk/jucegui/style/Fonts.h"

namespace
{
using namespace ovk::jucegui;
using namespace ovk::jucegui::test;
using components::NamedPanel;
using components::ToggleButton;
using style::StyleSheet;

/** A derived panel as the editor's are: it lays itself out in resized. */
struct CountingPanel : NamedPanel
{
    CountingPanel() : NamedPanel("Filter 1") {}
    // Counts each layout, so the tests can check that setTogglable re-lays out only when the state
    // changes.
    void resized() override
    {
        NamedPanel::resized();
        ++layouts;
    }
    int layouts{0};
};

struct NamedPanelTest : testing::Test
{
    // The panel is built after dark, in declaration order, and receives the dark sheet and a
    // 100-pixel square here.
    NamedPanelTest()
    {
        StyleSheet::initializeStyleSheets([] {});
        panel.setStyle(dark);
        panel.setSize(100, 100);
    }
    std::shared_ptr<StyleSheet> dark{StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK)};
    CountingPanel panel;
};

TEST_F(NamedPanelTest, GeometryOfAHundredPixelPanel)
{
    // At 100 pixels the content is inset 4 at the sides, 24 at the top and 4 at the bottom: 4 + 92
    // + 4 and 24 + 72 + 4 both make 100.
    EXPECT_EQ(panel.getContentArea(), juce::Rectangle<int>(4, 24, 92, 72));
    EXPECT_EQ(panel.getHamburgerRegion(), juce::Rectangle<int>(72, 2, 22, 20));
    panel.setTogglable(true);
    EXPECT_EQ(panel.toggleButton->getBounds(), juce::Rectangle<int>(6, 6, 12, 12));

    // At 10 pixels the hamburger moves to x -16, off the left edge. The content keeps 10 - 8 = 2
    // of width, but its height stops at zero instead of 10 - 28 = -18.
    panel.setSize(10, 10);
    EXPECT_EQ(panel.getHamburgerRegion().getX(), -16);
    EXPECT_EQ(panel.getContentArea(), juce::Rectangle<int>(4, 24, 2, 0));
}

TEST_F(NamedPanelTest, TheToggleExistsExactlyWhileTogglable)
{
    const int before = panel.layouts;
    // Only the first true creates a button and lays out, so after two calls there is still one
    // child and one extra layout.
    panel.setTogglable(true);
    auto *first = panel.toggleButton.get();
    panel.setTogglable(true);
    EXPECT_EQ(panel.toggleButton.get(), first);
    EXPECT_EQ(panel.getNumChildComponents(), 1);
    EXPECT_EQ(panel.layouts, before + 1);
    EXPECT_EQ(first->drawMode, ToggleButton::DrawMode::SQUARE_LIGHT);
    EXPECT_EQ(first->getTitle(), "Filter 1 Toggle");

    panel.setTogglable(false);
    EXPECT_EQ(panel.toggleButton, nullptr);
    EXPECT_EQ(panel.getNumChildComponents(), 0);

    panel.setName("Filter 1: K35 Low Pass");
    // The new toggle takes its title from the current name. The three layouts are on, off and on
    // again.
    panel.setTogglable(true);
    EXPECT_EQ(panel.toggleButton->getTitle(), "Filter 1: K35 Low Pass Toggle");
    EXPECT_EQ(panel.layouts, before + 3);
}

TEST_F(NamedPanelTest, TheToggleSourceNeedsAToggle)
{
    EventLog log;
    RecordingDiscrete active{log, 0, 1, 1};
    // With no toggle yet the source is dropped: no editor listener is added. It only attaches once
    // the toggle exists.
    panel.setToggleDataSource(&active);
    EXPECT_TRUE(active.editorListeners.empty());
    panel.setTogglable(true);
    panel.setToggleDataSource(&active);
    EXPECT_EQ(panel.toggleButton->source, &active);
}

TEST_F(NamedPanelTest, SetNameRetitlesThePanelButNotTheToggle)
{
    EXPECT_EQ(panel.getTitle(), "Filter 1");
    panel.setTogglable(true);
    // The bytes are UTF-8, and panel.name must keep them unchanged.
    panel.setName(juce::String::fromUTF8("Filter 2: Comb \xe2\x80\x93 Bipolar"));
    EXPECT_EQ(panel.name, "Filter 2: Comb \xe2\x80\x93 Bipolar");
    EXPECT_EQ(panel.getTitle(), panel.getDescription());
    EXPECT_EQ(panel.getName(), panel.getTitle());
    // The toggle keeps the title it was given when it was created; setName does not retitle it.
    EXPECT_EQ(panel.toggleButton->getTitle(), "Filter 1 Toggle");
}

TEST_F(NamedPanelTest, NamedAreaFollowsToggleAndHamburger)
{
    struct Case
    {
        bool togglable, hamburger, enabled;
        juce::Rectangle<int> expected;
    };
    // For a 100-pixel panel the full name row is {2, 2, 96, 20}. A toggle (drawn at 6 to 18) moves
    // its start to 19, and a hamburger shortens it to 74. A disabled panel's hamburger takes no
    // room.
    const std::vector<Case> cases{
        {false, false, true, {2, 2, 96, 20}},
        {true, false, true, {19, 2, 79, 20}},
        {false, true, true, {2, 2, 74, 20}},
        {false, true, false, {2, 2, 96, 20}},
    };
    for (const auto &c : cases)
    {
        panel.setTogglable(c.togglable);
        panel.hasHamburger = c.hamburger;
        panel.setEnabled(c.enabled);
        // The area is read after a render, so it is set as the panel paints.
        renderComponent(panel);
        EXPECT_EQ(panel.namedArea, c.expected) << c.togglable << c.hamburger << c.enabled;
    }
}

TEST_F(NamedPanelTest, TheRuleStartsAfterTheName)
{
    // Row 11 carries the rule (drawn at y 11.5); find where it starts, right of `from`.
    auto ruleStart = [this](int from) {
        // The background is sampled at (40, 40), inside the content. The first pixel on row 11
        // that differs from it by more than 2 marks the start of the rule.
        const auto img = renderComponent(panel);
        const auto bg = img.getPixelAt(40, 40);
        for (int x = from; x < panel.getWidth() - 4; ++x)
            if (!sameRgb(img.getPixelAt(x, 11), bg, 2))
                return x;
        return -1;
    };
    panel.setSize(200, 60);
    panel.setName("");
    // With no name the rule starts at 10, and with the toggle at 27.
    EXPECT_EQ(ruleStart(4), 10);
    panel.setTogglable(true);
    // Right of the toggle, which is drawn at 6 to 18.
    EXPECT_EQ(ruleStart(19), 27);

    panel.setTogglable(false);
    panel.setName("Main");
    const int nameWidth = int(std::ceil(style::stringWidth(
        panel.getFont(NamedPanel::Styles::labelfont), "Main")));
    const auto img = renderComponent(panel);
    // Ten pixels past the measured name width, row 11 must already carry the rule.
    EXPECT_FALSE(sameRgb(img.getPixelAt(nameWidth + 10, 11), img.getPixelAt(40, 40), 2));
}

TEST_F(NamedPanelTest, WithoutASheetThePanelIsRed)
{
    // No sheet is set, so both the corner and the content area paint red.
    NamedPanel bare("Main");
    bare.setSize(40, 40);
    const auto img = renderComponent(bare);
    EXPECT_EQ(img.getPixelAt(20, 30), juce::Colours::red);
    EXPECT_EQ(img.getPixelAt(0, 0), juce::Colours::red);
}

TEST_F(NamedPanelTest, HamburgerClicksCountEvenWhileDisabled)
{
    int clicks{0};
    panel.hasHamburger = true;
    panel.onHamburger = [&] { ++clicks; };
    panel.setEnabled(false);
    // Only (80, 10) lies in the hamburger region, x 72 to 93. Neither (50, 10) nor (94, 10), just
    // past its right edge, counts, and the disabled state does not block the one click.
    press(panel, {80, 10});
    press(panel, {50, 10});
    press(panel, {94, 10});
    EXPECT_EQ(clicks, 1);
}

TEST_F(NamedPanelTest, TabsAreLaidOutFromTheFontAndChosenByClicks)
{
    const auto font = panel.getFont(NamedPanel::Styles::labelfont);
    auto width = [&](const char *t) { return int(std::ceil(style::stringWidth(font, t))); };

    // With no tab names the tab area is just its 4-pixel frame starting at x 6.
    panel.isTabbed = true;
    panel.resized();
    EXPECT_EQ(panel.totalTabArea, juce::Rectangle<int>(6, 2, 4, 20));

    panel.tabNames = {"Steps", "Routes"};
    // Resizing lays the tabs out. Each is labelled "[ name ]" and measured in the label font, and
    // they run on from x 8. The total area spans 4 + w0 + w1 from x 6.
    panel.setSize(300, 60);
    ASSERT_EQ(panel.tabPositions.size(), 2u);
    const int w0 = width("[ Steps ]"), w1 = width("[ Routes ]");
    EXPECT_EQ(panel.tabPositions[0], juce::Rectangle<int>(8, 2, w0, 20));
    EXPECT_EQ(panel.tabPositions[1], juce::Rectangle<int>(8 + w0, 2, w1, 20));
    EXPECT_EQ(panel.totalTabArea, juce::Rectangle<int>(6, 2, 4 + w0 + w1, 20));

    std::vector<int> chosen;
    panel.onTabSelected = [&](int i) { chosen.push_back(i); };
    // The first press lands 2 pixels into the second tab. The second lands past the total area,
    // which ends at 10 + w0 + w1, and selects nothing.
    press(panel, {float(8 + w0 + 2), 10.f});
    press(panel, {float(8 + w0 + w1 + 5), 10.f});
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_EQ(panel.selectedTab, 1);
}

TEST_F(NamedPanelTest, TheNamedAreaCursorOnlyFlipsItsFlagWithoutACursor)
{
    // Rendered first so that namedArea is set before the moves are tested.
    renderComponent(panel);
    // With no cursor set, moving into the name row at (10, 10) only sets the flag, and moving to
    // (10, 50) clears it.
    panel.mouseMove(mouseEvent(panel, {10, 10}));
    EXPECT_TRUE(panel.namedAreaCursorActive);
    panel.mouseMove(mouseEvent(panel, {10, 50}));
    EXPECT_FALSE(panel.namedAreaCursorActive);

    // Once a cursor is given, entering the named area shows it and leaving the panel restores the
    // normal cursor.
    panel.optionalCursorForNamedArea = juce::MouseCursor(juce::MouseCursor::PointingHandCursor);
    panel.mouseMove(mouseEvent(panel, {10, 10}));
    EXPECT_EQ(panel.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    panel.mouseExit(mouseEvent(panel, {10, 10}));
    EXPECT_EQ(panel.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}
} // namespace
