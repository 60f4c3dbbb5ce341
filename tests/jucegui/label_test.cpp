/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "jucegui-test-support.h"
#include "render-support.h"

#include <cmath>

#include "ovk/jucegui/components/Label.h"
#include "ovk/jucegui/components/RuledLabel.h"
#include "ovk/jucegui/style/Fonts.h"
#include "ovk/jucegui/style/StyleSheet.h"

namespace
{
using namespace ovk::jucegui;
using namespace ovk::jucegui::test;
using components::Label;
using components::RuledLabel;
using style::StyleSheet;

// The rule colour the dark sheet gives RuledLabel, compared with zero tolerance below.
const juce::Colour darkRule{0xFF707070};

struct LabelTest : testing::Test
{
    void SetUp() override { StyleSheet::initializeStyleSheets([]() {}); }

    // Size and the dark sheet are set together because every render below needs both.
    template <typename L> void attach(L &l, int w, int h)
    {
        l.setSize(w, h);
        l.setStyle(StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK));
    }
};

TEST_F(LabelTest, BothAreScreenReaderLabelsTitledWithTheirText)
{
    Label label;
    RuledLabel ruled;
    // Each must report the label role, no value interface and no press action, so screen readers
    // read them as static text.
    auto expectPlainLabelHandler = [](auto &c) {
        EXPECT_TRUE(c.isAccessible());
        auto handler = c.createAccessibilityHandler();
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::label);
        EXPECT_EQ(handler->getValueInterface(), nullptr);
        EXPECT_FALSE(handler->getActions().contains(juce::AccessibilityActionType::press));
    };
    expectPlainLabelHandler(label);
    expectPlainLabelHandler(ruled);
    // The bytes are UTF-8: the title must equal fromUTF8 of the same bytes, so setText must not
    // read them as Latin-1.
    label.setText("Gr\xc3\xb6\xc3\x9f" "e");
    ruled.setText("To Filter 1");
    EXPECT_EQ(label.getTitle(), juce::String::fromUTF8("Gr\xc3\xb6\xc3\x9f" "e"));
    EXPECT_EQ(ruled.getTitle(), "To Filter 1");
    EXPECT_EQ(ruled.text, "To Filter 1");
}

TEST_F(LabelTest, OnlyThePlainLabelLetsClicksThrough)
{
    Label label;
    RuledLabel ruled;
    juce::Component plain;
    bool self = true, children = true;
    // self and children start true, so the false results prove the label set both off.
    label.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    bool plainSelf = false, plainChildren = false;
    // The expected flags come from a plain component rather than being hard-coded, so RuledLabel
    // must keep JUCE's defaults whatever they are.
    plain.getInterceptsMouseClicks(plainSelf, plainChildren);
    ruled.getInterceptsMouseClicks(self, children);
    EXPECT_EQ(self, plainSelf);
    EXPECT_EQ(children, plainChildren);
}

TEST_F(LabelTest, AFontHeightOfZeroOrLessKeepsTheSheetsFont)
{
    Label label;
    attach(label, 120, 40);
    label.setText("Retrigger");
    const auto sheetFont = renderComponent(label);
    ASSERT_FALSE(paintedBounds(sheetFont).isEmpty());
    // Zero and -1 must paint exactly the bounds of the sheet's font.
    for (int h : {0, -1})
    {
        label.fontHeight = h;
        const auto img = renderComponent(label);
        EXPECT_EQ(paintedBounds(img), paintedBounds(sheetFont)) << h;
    }
    // 26 pixels must paint more than one and a half times the sheet font's height.
    label.fontHeight = 26;
    EXPECT_GT(paintedBounds(renderComponent(label)).getHeight(),
              paintedBounds(sheetFont).getHeight() * 3 / 2);
}

TEST_F(LabelTest, AMultilineLabelWrapsAtItsWidth)
{
    Label label;
    attach(label, 80, 100);
    label.setText("a text that is far too long for one line");
    const auto oneLine = paintedBounds(renderComponent(label));
    label.isMultiline = true;
    const auto wrapped = paintedBounds(renderComponent(label));
    // Wrapped at 80 pixels, the text needs more than two lines' height and never passes the right
    // edge.
    EXPECT_GT(wrapped.getHeight(), 2 * oneLine.getHeight());
    EXPECT_LE(wrapped.getRight(), 80);
    // The first baseline sits one font height below the top.
    EXPECT_LT(wrapped.getY(), oneLine.getY());
}

// For 100 pixels and no text, the left rule ends at 100 / 2 - 5 = 45 (pixel 44 is its last) and
// the right starts at 50 + 5 = 55. Rows 9 and 11 stay empty, so the rule is one pixel thick on row
// 10.
TEST_F(LabelTest, RulesStopFivePixelsShortOfTheText)
{
    RuledLabel ruled;
    attach(ruled, 100, 20);
    // Empty text: the rules meet with a 10-pixel gap around the centre.
    const auto img = renderComponent(ruled);
    EXPECT_TRUE(sameRgb(img.getPixelAt(0, 10), darkRule, 0));
    EXPECT_TRUE(sameRgb(img.getPixelAt(44, 10), darkRule, 0));
    EXPECT_EQ(img.getPixelAt(45, 10).getAlpha(), 0);
    EXPECT_EQ(img.getPixelAt(54, 10).getAlpha(), 0);
    EXPECT_TRUE(sameRgb(img.getPixelAt(55, 10), darkRule, 0));
    EXPECT_TRUE(sameRgb(img.getPixelAt(99, 10), darkRule, 0));
    EXPECT_EQ(img.getPixelAt(20, 9).getAlpha(), 0);
    EXPECT_EQ(img.getPixelAt(20, 11).getAlpha(), 0);

    // With a text of width L, the left rule ends at (w - L) / 2 - 5 and the right one
    // starts at (L + w) / 2 + 5.
    ruled.setText("To Main");
    // The width is rounded up as the label would. For example, with a width of 40 the left rule
    // ends at 30 - 5 = 25 and the right one starts at 70 + 5 = 75.
    const int textWidth = int(std::ceil(
        style::stringWidth(ruled.getFont(RuledLabel::Styles::labelfont), "To Main")));
    const int leftEnd = (100 - textWidth) / 2 - 5, rightStart = (textWidth + 100) / 2 + 5;
    const auto titled = renderComponent(ruled);
    EXPECT_TRUE(sameRgb(titled.getPixelAt(leftEnd - 1, 10), darkRule, 0));
    // Exact equality here: any colour other than the exact rule colour counts as the gap.
    EXPECT_FALSE(titled.getPixelAt(leftEnd, 10) == darkRule);
    EXPECT_FALSE(titled.getPixelAt(rightStart - 1, 10) == darkRule);
    EXPECT_TRUE(sameRgb(titled.getPixelAt(rightStart, 10), darkRule, 0));

    // A text wider than the component leaves no room for either rule.
    ruled.setText("a heading much wider than the hundred pixels of its component");
    const auto wide = renderComponent(ruled);
    // Both ends are checked, so neither rule may appear on either side.
    for (int x : {0, 1, 98, 99})
        EXPECT_FALSE(wide.getPixelAt(x, 10) == darkRule) << x;
}

TEST_F(LabelTest, DisabledTextIsHalfTransparentButTheRulesAreNot)
{
    RuledLabel ruled;
    attach(ruled, 200, 20);
    ruled.setText("To Main");
    const juce::Rectangle<int> aboveRules(0, 0, 200, 10);
    // Rows 0 to 9 hold only text, above the rule on row 10, so their peak alpha is the text's.
    EXPECT_EQ(maxAlpha(renderComponent(ruled), aboveRules), 255);
    ruled.setEnabled(false);
    const auto img = renderComponent(ruled);
    // Disabled text peaks near 128, half of 255, while the rule pixel at (2, 10) stays fully
    // opaque.
    EXPECT_NEAR(maxAlpha(img, aboveRules), 128, 2);
    EXPECT_EQ(img.getPixelAt(2, 10).getAlpha(), 255);

    Label label;
    attach(label, 200, 20);
    label.setText("Retrigger");
    label.setEnabled(false);
    // The plain label has no rule, so its whole area peaks at half alpha.
    EXPECT_NEAR(maxAlpha(renderComponent(label), {0, 0, 200, 20}), 128, 2);
}
} // namespace
