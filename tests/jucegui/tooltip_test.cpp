/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "jucegui-test-support.h"
#include "render-support.h"

#include <cmath>
#include <optional>
#include <string>

#include "ovk/jucegui/components/ToolTip.h"
#include "ovk/jucegui/style/Fonts.h"
#include "ovk/jucegui/style/StyleSheetBuiltInImpl.h"

namespace
{
using namespace ovk::jucegui;
using namespace ovk::jucegui::test;
using components::GlyphPainter;
using components::ToolTip;
using style::StyleSheet;
using Row = ToolTip::Row;

// Measures with the toolkit's own string-width helper, the same measure the tooltip uses for
// sizing.
float widthOf(const juce::Font &f, const std::string &s) { return style::stringWidth(f, s); }

// Builds a row. Texts left empty and flags left false give a text-only row in the label font.
Row row(std::optional<GlyphPainter::GlyphType> glyph, const std::string &left,
        const std::string &center = "", const std::string &right = "", bool leftData = false,
        bool centerData = false, bool rightData = false)
{
    Row r;
    r.rowLeadingGlyph = glyph;
    r.leftAlignText = left;
    r.centerText = center;
    r.rightAlignText = right;
    r.leftUsesDataFont = leftData;
    r.centerUsesDataFont = centerData;
    r.rightUsesDataFont = rightData;
    return r;
}

struct ToolTipTest : testing::Test
{
    // Applies the dark sheet and reads the tooltip label font. titleHeight is truncated to int,
    // the way row heights are compared below.
    void SetUp() override
    {
        StyleSheet::initializeStyleSheets([]() {});
        auto dark = StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK);
        tip.setStyle(dark);
        titleFont = dark->getFont(ToolTip::Styles::styleClass, ToolTip::Styles::labelfont);
        titleHeight = int(titleFont.getHeight());
    }

    /** The longest run of c whose width in the title font is at most limit. */
    std::string longestRunWithin(char c, float limit)
    {
        // Grows the run one character at a time while it still fits. It returns an empty string
        // when even one character is wider than limit.
        std::string s;
        while (widthOf(titleFont, s + c) <= limit)
            s += c;
        return s;
    }

    ToolTip tip;
    // Placeholder until SetUp reads the real title font.
    juce::Font titleFont{1.f};
    int titleHeight{0};
};

// With no title or rows the width is the minimum title width 60 plus 10, and the height is the
// title line plus 14.
TEST_F(ToolTipTest, AnEmptyTooltipIsSeventyWideAndOneTitleLineHigh)
{
    tip.resetSizeFromData();
    EXPECT_EQ(tip.getWidth(), 70);
    EXPECT_EQ(tip.getHeight(), int(titleFont.getHeight() + 14.f));
}

// Widths run 70, 90, 110, ...: the wider of the title (at least 60) and the rows,
// rounded up to 20 and 10 added.
TEST_F(ToolTipTest, WidthFollowsTheTitleInStepsOfTwenty)
{
    // upTo60 fits in 60 and gives 70. One more i exceeds 60, but the ASSERT keeps it within 80, so
    // it rounds up to 80 and gives 90.
    const auto upTo60 = longestRunWithin('i', 60.f);
    const auto past60 = upTo60 + "i";
    ASSERT_LE(widthOf(titleFont, past60), 80.f);
    const auto upTo100 = longestRunWithin('m', 100.f);
    const struct
    {
        std::string title;
        int width;
    } cases[] = {{"", 70}, {upTo60, 70}, {past60, 90}, {upTo100, 110}, {upTo100 + "m", 130}};
    for (const auto &c : cases)
    {
        tip.tooltipTitle = c.title;
        tip.resetSizeFromData();
        EXPECT_EQ(tip.getWidth(), c.width) << '"' << c.title << '"';
    }
}

// Appends dots until the width has a fraction, so that rounding up and truncation give different
// results; both rows are measured in the title font.
TEST_F(ToolTipTest, ARowWidthRoundsUpInTheLabelFontAndDownInTheDataFont)
{
    // A text whose width has a fraction, so the two roundings differ.
    std::string text = "Cutoff 1234.5 Hz";
    while (std::floor(widthOf(titleFont, text)) == widthOf(titleFont, text))
        text += ".";
    const float w = widthOf(titleFont, text);
    tip.tooltipData = {row({}, text), row({}, text, "", "", true)};
    // The label-font row rounds up; the data-font row truncates.
    EXPECT_EQ(tip.getRowWidth(0), int(std::ceil(w)));
    EXPECT_EQ(tip.getRowWidth(1), int(w));

    tip.resetSizeFromData();
    // Width: ceil(w) rounded up to a multiple of 20, plus 10; e.g. w = 83.4 gives 84, then 100,
    // then 110. Height: title + 2 + 10, then titleHeight + 2 per row, then 2.
    EXPECT_EQ(tip.getWidth(), int(std::ceil(std::ceil(w) / 20.f)) * 20 + 10);
    EXPECT_EQ(tip.getHeight(), int(titleFont.getHeight() + 2 + 10 + 2 * (titleHeight + 2) + 2));
}

// Rows with a glyph or more than a left text: 18 for the glyph, each text at least 4,
// and 4 more.
TEST_F(ToolTipTest, RowsWithAGlyphOrSeveralTextsAddTheirParts)
{
    const std::string left = "Mix", right = "-6.0 dB";
    const float l = widthOf(titleFont, left), r = widthOf(titleFont, right);
    tip.tooltipData = {
        row(GlyphPainter::POWER, left),
        row(GlyphPainter::POWER, ""),
        row({}, left, "", right),
        row({}, "", "", right, false, false, true),
    };
    // Glyph row: 18 for the glyph, l, an empty center and empty right at 4 each, and 4 more. The
    // glyph-only row counts its empty left as 4 too, and the last row has left and center at 4
    // each.
    EXPECT_EQ(tip.getRowWidth(0), int(18 + l + 4 + 4 + 4));
    EXPECT_EQ(tip.getRowWidth(1), 18 + 4 + 4 + 4 + 4);
    EXPECT_EQ(tip.getRowWidth(2), int(l + 4 + r + 4));
    EXPECT_EQ(tip.getRowWidth(3), int(4 + 4 + r + 4));
}

TEST_F(ToolTipTest, RowHeightTakesTheTallerOfTheFontsItUses)
{
    // A private sheet with a 13 label font and a 21.5 data font. A row's height is the taller font
    // any of its texts uses, truncated, so 21.5 gives 21.
    auto sheet = std::make_shared<style::StyleSheetBuiltInImpl>();
    sheet->setFont(ToolTip::Styles::styleClass, ToolTip::Styles::labelfont, style::fontOfHeight(13.f));
    sheet->setFont(ToolTip::Styles::styleClass, ToolTip::Styles::datafont, style::fontOfHeight(21.5f));
    tip.setStyle(sheet);
    const struct
    {
        bool left, center, right;
        int height;
    } cases[] = {{false, false, false, 13}, {true, true, true, 21}, {true, false, false, 21},
                 {false, false, true, 21}};
    for (const auto &c : cases)
    {
        tip.tooltipData = {row({}, "a", "b", "c", c.left, c.center, c.right)};
        EXPECT_EQ(tip.getRowHeight(0), c.height) << c.left << c.center << c.right;
    }
}

TEST_F(ToolTipTest, WithoutASheetItKeepsItsSizeAndDrawsNothing)
{
    // Without any sheet, resetSizeFromData leaves the bounds at 100 by 100, and painting leaves
    // every pixel transparent.
    ToolTip lone;
    lone.tooltipTitle = "Cutoff";
    lone.tooltipData = {row({}, "440 Hz")};
    lone.resetSizeFromData();
    EXPECT_EQ(lone.getBounds(), juce::Rectangle<int>(0, 0, 100, 100));
    EXPECT_TRUE(paintedBounds(renderComponent(lone)).isEmpty());
}

TEST_F(ToolTipTest, PaintsTheBoxTitleAndRowsInTheTooltipClassEvenWithACustomClass)
{
    // The custom class is set to knob, yet painting still reads the tooltip class's colours.
    // Resizing keeps the top-left position.
    static constexpr StyleSheet::Class other{"knob"};
    tip.setCustomClass(other);
    tip.tooltipTitle = "Resonance";
    tip.tooltipData = {row(GlyphPainter::POWER, "0.42")};
    tip.setTopLeftPosition(30, 40);
    tip.resetSizeFromData();
    EXPECT_EQ(tip.getPosition(), juce::Point<int>(30, 40));

    const auto img = renderComponent(tip);
    EXPECT_EQ(img.getPixelAt(1, tip.getHeight() - 2), juce::Colour(0xFF252528)); // base background
    EXPECT_EQ(img.getPixelAt(0, 0), juce::Colour(0xFF707070));                   // brightoutline
    // The rule under the title sits at title height + 8. The wide tolerance of 30 allows for an
    // antialiased line.
    const int rule = int(titleFont.getHeight() + 8.f);
    EXPECT_TRUE(sameRgb(img.getPixelAt(tip.getWidth() / 2, rule), juce::Colour(0xFF505050), 30));
    // Title text and the row's glyph in the label colour.
    const juce::Colour label{0xFFDCDCDC};
    EXPECT_TRUE(anyPixel(img.getClippedImage({5, 5, tip.getWidth() - 10, titleHeight}),
                         [&](juce::Colour c) { return sameRgb(c, label, 2); }));
    // The first row starts 4 below the title line, and its first 18 pixels hold the glyph.
    const int rowTop = 5 + int(titleFont.getHeight() + 4.f);
    EXPECT_TRUE(anyPixel(img.getClippedImage({5, rowTop, 18, titleHeight}),
                         [&](juce::Colour c) { return sameRgb(c, label, 2); }));
}
} // namespace
