/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <algorithm>
#include <vector>

#include "jucegui-test-support.h"

#include "ovk/jucegui/components/Knob.h"
#include "ovk/jucegui/components/NamedPanel.h"
#include "ovk/jucegui/components/TypeInOverlay.h"

namespace
{
using namespace ovk::jucegui;
using components::Knob;
using style::StyleSheet;
using test::EventLog;
using test::RecordingContinuous;

// A shown panel (the overlay takes the keyboard focus, which needs a window) with a
// knob and a second control to move the focus to.
struct TypeIn : testing::Test
{
    TypeIn()
    {
        StyleSheet::initializeStyleSheets([]() {});
        panel.setBounds(0, 0, 300, 200);
        panel.setStyle(StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK));
        knob.setBounds(10, 30, 52, 70);
        knob.setSource(&source);
        test::recordEdits(knob, log);
        other.setWantsKeyboardFocus(true);
        other.setBounds(200, 30, 20, 20);
        panel.addAndMakeVisible(knob);
        panel.addAndMakeVisible(other);
        panel.addToDesktop(0);
        panel.setVisible(true);
        knob.grabKeyboardFocus();
    }
    // A box dismissed at the end of a test must still be destroyed while JUCE runs.
    ~TypeIn() override
    {
        settle();
        panel.removeFromDesktop();
    }

    components::TypeInOverlay *open()
    {
        EXPECT_FALSE(knob.keyPressed(
            juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
        opened.emplace_back(knob.typeInOverlay.get());
        return knob.typeInOverlay.get();
    }
    // The field reports Return and Escape through a posted message.
    void typeAndPress(components::TypeInOverlay *o, const juce::String &text, int key)
    {
        o->textEditor->setText(text, false);
        o->textEditor->keyPressed(juce::KeyPress(key));
        test::pumpMessages();
    }
    /**
     * Runs the message loop until every box opened so far, but the one the knob still
     * shows, has been destroyed by its deferred step; answers whether they all were.
     */
    bool settle()
    {
        const bool settled = test::pumpUntil([this] {
            return std::none_of(opened.begin(), opened.end(), [this](const auto &box) {
                return box != nullptr && box.getComponent() != knob.typeInOverlay.get();
            });
        });
        test::pumpMessages();
        return settled;
    }
    bool overlayShown() const
    {
        for (auto *c : panel.getChildren())
            if (dynamic_cast<components::TypeInOverlay *>(c))
                return true;
        return false;
    }

    /** Every box a test opened; each becomes null once its box is destroyed. */
    std::vector<juce::Component::SafePointer<components::TypeInOverlay>> opened;
    EventLog log;
    RecordingContinuous source{log, 0.f, 1.f, 0.5f};
    components::NamedPanel panel{"Filter"};
    Knob knob;
    juce::Component other;
};

TEST_F(TypeIn, OpensOverTheKnobInsideThePanel)
{
    struct Case
    {
        juce::Point<int> knobAt, nestedIn, expected;
    } cases[] = {
        {{10, 30}, {}, {10, 30}},
        {{250, 180}, {}, {208, 156}},
        {{5, 5}, {100, 50}, {105, 55}},
    };
    for (const auto &k : cases)
    {
        juce::Component middle;
        if (k.nestedIn != juce::Point<int>())
        {
            middle.setBounds(k.nestedIn.x, k.nestedIn.y, 150, 100);
            panel.addAndMakeVisible(middle);
            middle.addAndMakeVisible(knob);
        }
        knob.setTopLeftPosition(k.knobAt);
        knob.initiateTypeIn();
        ASSERT_NE(knob.typeInOverlay, nullptr);
        EXPECT_EQ(knob.typeInOverlay->getBounds(),
                  juce::Rectangle<int>(k.expected.x, k.expected.y, 90, 42));
        EXPECT_EQ(knob.typeInOverlay->getParentComponent(), &panel);
        panel.addAndMakeVisible(knob);
    }
}

TEST_F(TypeIn, NothingOpensOutsideANamedPanel)
{
    juce::Component plain;
    plain.addAndMakeVisible(knob);
    knob.initiateTypeIn();
    EXPECT_EQ(knob.typeInOverlay, nullptr);
}

TEST_F(TypeIn, FieldHoldsTheValueAllSelectedAndHasTheFocus)
{
    auto *o = open();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->textEditor->getText(), "0.500000");
    EXPECT_EQ(o->textEditor->getHighlightedRegion(), juce::Range<int>(0, 8));
    EXPECT_TRUE(o->textEditor->hasKeyboardFocus(false));
    EXPECT_EQ(o->textEditor->getBounds(), juce::Rectangle<int>(2, 20, 86, 20));
    EXPECT_TRUE(log.empty());
}

TEST_F(TypeIn, ReturnAppliesTheTextInOneGestureAndGivesTheFocusBack)
{
    typeAndPress(open(), "0.75", juce::KeyPress::returnKey);
    EXPECT_EQ(log, (EventLog{"begin", "text 0.75", "set 0.75", "end"}));
    EXPECT_EQ(knob.typeInOverlay, nullptr);
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(knob.hasKeyboardFocus(false));
    settle();
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(TypeIn, NonFiniteTextChangesNothing)
{
    typeAndPress(open(), "nan", juce::KeyPress::returnKey);
    EXPECT_EQ(log, (EventLog{"begin", "text nan", "end"}));
    EXPECT_FLOAT_EQ(source.value, 0.5f);
}

TEST_F(TypeIn, EscapeOrLeavingClosesWithoutApplying)
{
    typeAndPress(open(), "0.9", juce::KeyPress::escapeKey);
    EXPECT_EQ(knob.typeInOverlay, nullptr);
    EXPECT_FALSE(overlayShown());

    auto *o = open();
    o->textEditor->setText("0.9", false);
    other.grabKeyboardFocus();
    test::pumpMessages();
    EXPECT_EQ(knob.typeInOverlay, nullptr);
    EXPECT_FALSE(overlayShown());
    settle();
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(source.value, 0.5f);
}

TEST_F(TypeIn, OpeningAgainReplacesTheBox)
{
    open();
    open();
    int shown = 0;
    for (auto *c : panel.getChildren())
        shown += dynamic_cast<components::TypeInOverlay *>(c) != nullptr;
    EXPECT_EQ(shown, 1);
}

TEST_F(TypeIn, ABoxOpenedRightAfterADismissalSurvivesIt)
{
    // Off the desktop: no window focus comes and goes to dismiss a box on its own.
    panel.removeFromDesktop();
    typeAndPress(open(), "0.75", juce::KeyPress::escapeKey);
    auto *second = open();
    settle();
    EXPECT_EQ(knob.typeInOverlay.get(), second);
    EXPECT_TRUE(overlayShown());
}

TEST_F(TypeIn, ABoxDismissedWhenJuceGoesLeavesNothingBehind)
{
    panel.removeFromDesktop();
    knob.initiateTypeIn();
    ASSERT_NE(knob.typeInOverlay, nullptr);
    knob.typeInOverlay->textEditorEscapeKeyPressed(*knob.typeInOverlay->textEditor);
    ASSERT_EQ(knob.typeInOverlay, nullptr);
    // JUCE goes before its loop turns again: the dismissed box must not be left to a
    // step that never runs, or LeakSanitizer reports it at exit.
    EXPECT_TRUE(test::restartJuce());
}

TEST_F(TypeIn, SkinSwitchRestylesTheOpenField)
{
    auto *o = open();
    auto image = panel.createComponentSnapshot(panel.getLocalBounds()); // first paint adopts
    EXPECT_EQ(o->textEditor->findColour(juce::TextEditor::textColourId), juce::Colour(0xFFDCDCDC));
    panel.setStyle(StyleSheet::getBuiltInStyleSheet(StyleSheet::LIGHT));
    EXPECT_EQ(o->textEditor->findColour(juce::TextEditor::textColourId), juce::Colour(0xFF1E1E1E));
    EXPECT_EQ(o->textEditor->findColour(juce::TextEditor::backgroundColourId).getAlpha(), 0);
}

TEST_F(TypeIn, EditorGoneBeforeTheDeferredStep)
{
    auto doomed = std::make_unique<Knob>();
    doomed->setBounds(10, 30, 52, 70);
    doomed->setSource(&source);
    panel.addAndMakeVisible(*doomed);
    doomed->grabKeyboardFocus();
    doomed->initiateTypeIn();
    ASSERT_NE(doomed->typeInOverlay, nullptr);
    opened.emplace_back(doomed->typeInOverlay.get());
    doomed->typeInOverlay->textEditor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    test::pumpMessages();
    EXPECT_EQ(doomed->typeInOverlay, nullptr);
    doomed.reset();
    // The box goes with its knob; the deferred step runs after the knob is gone (a use
    // after free here shows in the sanitizer build).
    EXPECT_TRUE(settle());
    EXPECT_FALSE(overlayShown());
}
} // namespace
