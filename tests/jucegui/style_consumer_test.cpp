/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "jucegui-test-support.h"

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/style/LookAndFeelManager.h"
#include "ovk/jucegui/style/SettingsConsumer.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace
{
using namespace ovk::jucegui;
using style::StyleSheet;
namespace cs = components::styles;

// Both a style consumer and a settings consumer, counting each notification it receives, so a test
// can check exactly how often a sheet or settings change reached it. Its default style class is
// the knob class.
struct Styled : juce::Component, style::StyleConsumer, style::SettingsConsumer
{
    explicit Styled(const StyleSheet::Class &c = cs::Knob::styleClass) : StyleConsumer(c) {}
    void onStyleChanged() override { ++styleChanges; }
    void onSettingsChanged() override { ++settingsChanges; }
    int styleChanges{0}, settingsChanges{0};
};

struct StyleConsumerTest : testing::Test
{
    // Registers the style classes before each test; the empty lambda adds no user classes. The
    // dark and light members come from the built-in cache, so they are the same objects the
    // components resolve against.
    void SetUp() override { StyleSheet::initializeStyleSheets([]() {}); }
    std::shared_ptr<StyleSheet> dark{StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK)};
    std::shared_ptr<StyleSheet> light{StyleSheet::getBuiltInStyleSheet(StyleSheet::LIGHT)};
};

// No consumer above s holds a sheet, so the colour lookup answers red and the font lookup answers
// height 1. The captured output shows nothing is printed on this path, and no change notice is
// sent.
TEST_F(StyleConsumerTest, WithoutAnySheetAnswersRedAndATinyFont)
{
    juce::Component unstyledParent;
    Styled s;
    unstyledParent.addAndMakeVisible(s);
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.getColour(cs::Knob::knobbase), juce::Colours::red);
    EXPECT_FLOAT_EQ(s.getFont(cs::BaseLabel::labelfont).getHeight(), 1.f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(s.style(), nullptr);
    EXPECT_EQ(s.styleChanges, 0);
}

// middle is a plain juce::Component and not a consumer, yet setStyle reaches child through it and
// notifies it once. notifyOnStyleChanged only calls panel's own handler, taking its count from 1
// to 2 while child stays at 1.
TEST_F(StyleConsumerTest, SetStyleCrossesUnstyledContainersButNotifyGoesOneLevel)
{
    Styled panel(cs::NamedPanel::styleClass), child;
    juce::Component middle;
    panel.addAndMakeVisible(middle);
    middle.addAndMakeVisible(child);

    panel.setStyle(dark);
    EXPECT_EQ(child.style(), dark);
    EXPECT_EQ(child.styleChanges, 1);
    EXPECT_EQ(child.getColour(cs::Knob::knobbase), juce::Colour(0xFF525252));

    panel.notifyOnStyleChanged();
    EXPECT_EQ(panel.styleChanges, 2);
    EXPECT_EQ(child.styleChanges, 1);

    panel.setStyle(light);
    EXPECT_EQ(child.getColour(cs::Knob::knobbase), juce::Colour(0xFFC2C2C2));
}

// Adding child to a styled window sends no notice; the first style() call looks up the parent
// chain, adopts dark and counts one change. Later queries reuse the held sheet without counting
// again, and removal from the window does not clear it.
TEST_F(StyleConsumerTest, AdoptsFromAnAncestorOnceAtFirstUse)
{
    Styled window(cs::WindowPanel::styleClass), child;
    window.setStyle(dark);
    window.addAndMakeVisible(child);
    EXPECT_EQ(child.styleChanges, 0);

    EXPECT_EQ(child.style(), dark);
    EXPECT_EQ(child.styleChanges, 1);
    child.style();
    child.getColour(cs::Knob::knobbase);
    EXPECT_EQ(child.styleChanges, 1);

    // Held from now on: a later change above reaches it only through setStyle.
    window.removeChildComponent(&child);
    EXPECT_EQ(child.style(), dark);
}

// The new class takes the jog button class as its base. setStyle and setCustomClass each notify,
// which gives 2, and fill then resolves through that base to the dark jog button fill.
TEST_F(StyleConsumerTest, CustomClassReplacesTheStyleClass)
{
    static constexpr StyleSheet::Class menuLike{"test.patch-menu"};
    StyleSheet::addClass(menuLike).withBaseClass(cs::JogUpDownButton::styleClass);
    Styled s;
    s.setStyle(dark);
    s.setCustomClass(menuLike);
    EXPECT_EQ(s.styleChanges, 2);
    EXPECT_EQ(s.getColour(cs::PushButton::fill), juce::Colour(0xFF151515));
}

// Settings travel down through the plain middle component exactly as sheets do, with one notice at
// the leaf.
TEST_F(StyleConsumerTest, SettingsArePushedDownLikeSheets)
{
    Styled top, leaf;
    juce::Component middle;
    top.addAndMakeVisible(middle);
    middle.addAndMakeVisible(leaf);
    auto settings = std::make_shared<style::Settings>();
    top.setSettings(settings);
    EXPECT_EQ(leaf.settings(), settings);
    EXPECT_EQ(leaf.settingsChanges, 1);
}

// The manager installs its look and feel on editor and fills the popup colours and font from
// editor's sheet. applyStyleSheet(light) rewrites the same object, and the tab colours come out
// fully transparent.
TEST_F(StyleConsumerTest, LookAndFeelFollowsTheSheetsPopupColours)
{
    Styled editor(cs::WindowPanel::styleClass);
    editor.setStyle(dark);
    {
        style::LookAndFeelManager manager(&editor);
        auto &lnf = manager.getLookAndFeel();
        EXPECT_EQ(&editor.getLookAndFeel(), &lnf);
        EXPECT_EQ(lnf.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xFF252528));
        EXPECT_EQ(lnf.findColour(juce::PopupMenu::textColourId), juce::Colour(0xFFDCDCDC));
        EXPECT_EQ(lnf.findColour(juce::PopupMenu::highlightedBackgroundColourId),
                  juce::Colour(0xFF353025));
        EXPECT_FLOAT_EQ(lnf.getPopupMenuFont().getHeight(), 14.f);

        manager.applyStyleSheet(light);
        EXPECT_EQ(lnf.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xFFF0F0F0));
        EXPECT_EQ(lnf.findColour(juce::PopupMenu::headerTextColourId), juce::Colour(0xFF1E1E1E));
        EXPECT_EQ(lnf.findColour(juce::PopupMenu::highlightedTextColourId),
                  juce::Colour(0xFF000030));
        EXPECT_EQ(lnf.findColour(juce::TabbedComponent::backgroundColourId).getAlpha(), 0);
        EXPECT_EQ(lnf.findColour(juce::TabbedButtonBar::tabOutlineColourId).getAlpha(), 0);
        // Detaches editor before the manager goes out of scope at the closing brace, so the
        // component no longer refers to that look and feel once it is destroyed.
        editor.setLookAndFeel(nullptr);
    }
}
} // namespace
