/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "jucegui-test-support.h"

#include "ovk/jucegui/accessibility/FocusDebugger.h"
#include "ovk/jucegui/accessibility/KeyboardTraverser.h"
#include "ovk/jucegui/component_adapters/ComponentTags.h"
#include "ovk/jucegui/components/WindowPanel.h"

namespace
{
using namespace ovk::jucegui;
using accessibility::KeyboardTraverser;
namespace ca = component_adapters;

// A focusable 10 by 10 control. An id of 0 sets no traversal id at all.
struct Control : juce::Component
{
    explicit Control(int64_t id = 0)
    {
        if (id)
            ca::setTraversalId(this, id);
        setWantsKeyboardFocus(true);
        setBounds(0, 0, 10, 10);
    }
};
// Carries the marker type, so the traverser issues it an id when it has none.
struct MarkedControl : Control, KeyboardTraverser::IssueIDIfMissingMarker
{
};

// Absent tags read as empty optionals. The CLAP id holds the largest uint32, a later traversal id
// replaces an earlier one, and the id is stored as a component property under that key.
TEST(ComponentTags, RoundTripAndAbsence)
{
    juce::Component c;
    EXPECT_FALSE(ca::getTraversalId(&c));
    EXPECT_FALSE(ca::getFullTraversalId(&c));
    EXPECT_FALSE(ca::getClapParamId(&c));
    ca::setClapParamId(&c, 4294967295u);
    EXPECT_EQ(ca::getClapParamId(&c), 4294967295u);
    ca::setTraversalId(&c, 5);
    ca::setTraversalId(&c, 1000);
    EXPECT_EQ(ca::getTraversalId(&c), 1000);
    EXPECT_TRUE(c.getProperties().contains("ovkjg-TraversalId"));
}

// A marked control with a parent gets one above the largest sibling id, e.g. 7 and 2 give 8. The
// empty, 1-and-2 and 0 cases all give 3, and a control without a parent or without the marker
// reads 0.
TEST(Traversal, MarkedComponentsGetAnIdAboveTheirSiblings)
{
    struct Case
    {
        std::vector<int64_t> siblings;
        int64_t issued;
    } cases[] = {{{7, 2}, 8}, {{}, 3}, {{1, 2}, 3}, {{0}, 3}};
    for (const auto &k : cases)
    {
        juce::Component parent;
        std::vector<std::unique_ptr<Control>> siblings;
        for (auto id : k.siblings)
        {
            siblings.push_back(std::make_unique<Control>());
            ca::setTraversalId(siblings.back().get(), id);
            parent.addAndMakeVisible(*siblings.back());
        }
        MarkedControl marked;
        parent.addAndMakeVisible(marked);
        EXPECT_EQ(KeyboardTraverser::traversalId(&marked), k.issued);
        EXPECT_EQ(ca::getTraversalId(&marked), k.issued);
    }
    MarkedControl orphan;
    Control unmarked;
    juce::Component parent;
    parent.addAndMakeVisible(unmarked);
    EXPECT_EQ(KeyboardTraverser::traversalId(&orphan), 0);
    EXPECT_EQ(KeyboardTraverser::traversalId(&unmarked), 0);
}

// A window with two unnumbered groups holding controls of full ids 101-103 and 201-203.
struct Window : testing::Test
{
    // Group g's control i gets id 100*(g+1)+i+1, e.g. g=1, i=2 gives 203.
    Window()
    {
        window.setBounds(0, 0, 400, 300);
        window.setVisible(true);
        for (int g = 0; g < 2; ++g)
        {
            window.addAndMakeVisible(groups[g]);
            for (int i = 0; i < 3; ++i)
            {
                auto &c = controls[g * 3 + i];
                ca::setTraversalId(&c, 100 * (g + 1) + i + 1);
                groups[g].addAndMakeVisible(c);
            }
        }
    }
    // Inverts that numbering, e.g. 202 gives (2-1)*3 + 2 - 1 = 4. It is only valid for the six ids
    // built above.
    Control &withId(int id) { return controls[(id / 100 - 1) * 3 + id % 100 - 1]; }
    // Each call uses a fresh traverser, so nothing carries over between lookups except what is
    // stored on the components.
    juce::Component *next(int id) { return KeyboardTraverser().getNextComponent(&withId(id)); }
    juce::Component *previous(int id)
    {
        return KeyboardTraverser().getPreviousComponent(&withId(id));
    }

    components::WindowPanel window;
    juce::Component groups[2];
    Control controls[6];
};

// Order follows the ids across groups and wraps at both ends. START gives the first id in the
// window and END the last.
TEST_F(Window, OrderFollowsIdsAndWraps)
{
    EXPECT_EQ(next(101), &withId(102));
    EXPECT_EQ(next(103), &withId(201));
    EXPECT_EQ(next(203), &withId(101));
    EXPECT_EQ(previous(101), &withId(203));
    EXPECT_EQ(previous(201), &withId(103));
    EXPECT_EQ(KeyboardTraverser::findNeighborByIndex(&withId(202), KeyboardTraverser::START),
              &withId(101));
    EXPECT_EQ(KeyboardTraverser::findNeighborByIndex(&withId(102), KeyboardTraverser::END),
              &withId(203));
}

// With group 1 accessible and tagged 200 and its controls renumbered 1 to 3, the group itself is
// visited after 103, followed by its first control.
TEST_F(Window, APanelWithAnIdTakesPartLikeAControl)
{
    Window::groups[1].setAccessible(true);
    ca::setTraversalId(&groups[1], 200);
    for (int i = 3; i < 6; ++i)
        ca::setTraversalId(&controls[i], i - 2);
    EXPECT_EQ(next(103), &groups[1]);
    EXPECT_EQ(KeyboardTraverser().getNextComponent(&groups[1]), &withId(201));
}

// A hidden or a disabled group drops out with all its controls, so traversal wraps between 103 and
// 101.
TEST_F(Window, HiddenOrDisabledGroupsAreSkipped)
{
    groups[1].setVisible(false);
    EXPECT_EQ(next(103), &withId(101));
    groups[1].setVisible(true);
    groups[1].setEnabled(false);
    EXPECT_EQ(previous(101), &withId(103));
}

// The twin also has id 202 but is added later. Both directions reach only the first 202, so the
// twin is never visited.
TEST_F(Window, EqualIdsReachOnlyTheFirstInTheTree)
{
    Control twin(202);
    groups[1].addAndMakeVisible(twin);
    EXPECT_EQ(next(201), &withId(202));
    EXPECT_EQ(next(202), &withId(203));
    EXPECT_EQ(KeyboardTraverser().getPreviousComponent(&withId(203)), &withId(202));
}

// Renumbering 102 after a first traversal does not move it, because the full id computed then is
// kept.
TEST_F(Window, FullIdsAreKeptOnceComputed)
{
    EXPECT_EQ(next(101), &withId(102));
    ca::setTraversalId(&withId(102), 99);
    EXPECT_EQ(next(101), &withId(102));
}

// An inaccessible control is skipped, and asking for a neighbour of it yields nullptr.
TEST_F(Window, InaccessibleComponentsAreLeftOut)
{
    withId(102).setAccessible(false);
    EXPECT_EQ(next(101), &withId(103));
    EXPECT_EQ(KeyboardTraverser::findNeighborByIndex(&withId(102), KeyboardTraverser::NEXT),
              nullptr);
}

// The window supplies a KeyboardTraverser. It goes on the desktop so real focus moves can be made,
// and the groups are swapped on screen so that a positional order would differ.
TEST_F(Window, TabInsideTheWindowUsesTheToolkitOrder)
{
    EXPECT_NE(dynamic_cast<KeyboardTraverser *>(window.createKeyboardFocusTraverser().get()),
              nullptr);
    window.addToDesktop(0);
    // Put the last group first on screen, so JUCE's own order would differ.
    groups[0].setBounds(0, 100, 100, 100);
    groups[1].setBounds(0, 0, 100, 100);
    withId(103).grabKeyboardFocus();
    ASSERT_TRUE(withId(103).hasKeyboardFocus(false));
    withId(103).moveKeyboardFocusToSibling(true);
    EXPECT_TRUE(withId(201).hasKeyboardFocus(false));
    withId(201).moveKeyboardFocusToSibling(false);
    EXPECT_TRUE(withId(103).hasKeyboardFocus(false));
    window.removeFromDesktop();

    // With the flag off the window returns some other traverser, not a KeyboardTraverser.
    window.useKeyboardTraverser = false;
    EXPECT_EQ(dynamic_cast<KeyboardTraverser *>(window.createKeyboardFocusTraverser().get()),
              nullptr);
}

// The dark sheet's gradient is checked by the red channel at the top and bottom rows of the
// snapshot, within 2.
TEST_F(Window, PaintsTheSheetsGradient)
{
    window.setStyle(style::StyleSheet::getBuiltInStyleSheet(style::StyleSheet::DARK));
    auto image = window.createComponentSnapshot(window.getLocalBounds());
    EXPECT_EQ(window.getTitle(), "Application Window");
    EXPECT_TRUE(window.isKeyboardFocusContainer());
    auto top = image.getPixelAt(200, 0), bottom = image.getPixelAt(200, 299);
    EXPECT_NEAR(top.getRed(), 0x3B, 2);
    EXPECT_NEAR(bottom.getRed(), 0x1B, 2);
    EXPECT_NEAR(bottom.getBlue(), 0x20, 2);
}

// Nothing is drawn until setDoFocusDebug(true). After that the overlay is placed in window
// coordinates, group (50,60) plus control (5,7) giving (55,67) at 20 by 10, as the window's last
// child. A log line starting "FD : [" names the title, position and traversal id.
TEST_F(Window, FocusDebuggerOutlinesAndNamesTheFocusedControl)
{
    accessibility::FocusDebugger debugger(window);
    groups[1].setBounds(50, 60, 100, 100);
    withId(202).setBounds(5, 7, 20, 10);
    withId(202).setTitle("Resonance");
    debugger.globalFocusChanged(&withId(202));
    EXPECT_EQ(debugger.overlay, nullptr) << "off until enabled";

    debugger.setDoFocusDebug(true);
    testing::internal::CaptureStdout();
    debugger.globalFocusChanged(&withId(202));
    auto out = testing::internal::GetCapturedStdout();
    ASSERT_NE(debugger.overlay, nullptr);
    EXPECT_EQ(debugger.overlay->getBounds(), juce::Rectangle<int>(55, 67, 20, 10));
    EXPECT_EQ(window.getChildren().getLast(), debugger.overlay.get());
    EXPECT_NE(out.find("] Resonance @ 55 67 20 10 traversalId=202\n"), std::string::npos) << out;
    EXPECT_EQ(out.rfind("FD : [", 0), 0u) << out;
}
} // namespace
