/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "jucegui-test-support.h"
#include "render-support.h"

#include <cmath>
#include <limits>

#include "ovk/jucegui/components/VUMeter.h"
#include "ovk/jucegui/style/StyleSheet.h"

namespace
{
using namespace ovk::jucegui;
using namespace ovk::jucegui::test;
using components::VUMeter;
using style::StyleSheet;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The dark sheet's meter colours.
const juce::Colour gutter{0xFF000000};
const juce::Colour overload{0xFFC83232};

TEST(VUMeterScale, LevelsMapToACubeRootOfHalfTheLevel)
{
    const struct
    {
        float level, fraction;
    } cases[] = {
        {0.f, 0.f},    {-1.f, 0.f},       {0.25f, 0.5f}, {0.999f, 0.79343587f},
        {1.f, 0.7937005f}, {2.f, 1.f},    {7.f, 1.f},
        // What the engine could not compute reads as silence, and +inf as overload.
        {nan, 0.f},    {-nan, 0.f},       {-inf, 0.f},   {inf, 1.f},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(VUMeter::barFraction(c.level), c.fraction, 1e-6f) << c.level;
    EXPECT_LT(VUMeter::barFraction(0.999f), float(VUMeter::overloadMark));
    EXPECT_GT(VUMeter::barFraction(1.f), float(VUMeter::overloadMark));
}

struct VUMeterPaint : testing::Test
{
    void SetUp() override { StyleSheet::initializeStyleSheets([]() {}); }

    juce::Image render(VUMeter &m, int w, int h, float left, float right)
    {
        m.setSize(w, h);
        m.setStyle(StyleSheet::getBuiltInStyleSheet(StyleSheet::DARK));
        m.levelL = left;
        m.levelR = right;
        return renderComponent(m);
    }
};

enum Kind
{
    GUTTER,
    BAR,
    OVER
};

Kind kindOf(juce::Colour c)
{
    if (c == gutter)
        return GUTTER;
    return c == overload ? OVER : BAR;
}

// A 100 x 20 horizontal meter: rows (0, 2, 100, 6) and (0, 12, 100, 6), mark at 79.37.
// Columns 0, 3, 6, ... inside a bar are gutter lines; column 99 is the row's outline.
TEST_F(VUMeterPaint, HorizontalBarsEndAtTheirLevelAndOverloadPastTheMark)
{
    const struct
    {
        float level;
        int length;  // int(fraction * 100)
        bool over;   // length past the mark (79)
    } cases[] = {
        {0.f, 0, false},  {0.25f, 50, false}, {0.999f, 79, false}, {1.f, 79, false},
        {1.5f, 90, true}, {2.f, 100, true},   {-3.f, 0, false},    {nan, 0, false},
        {-inf, 0, false}, {inf, 100, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.level);
        VUMeter meter(VUMeter::HORIZONTAL);
        const auto img = render(meter, 100, 20, c.level, 0.f);
        for (int x = 1; x < 99; ++x)
        {
            if (x % 3 == 0)
                continue;
            const Kind want = x >= c.length ? GUTTER : (c.over && x >= 79 ? OVER : BAR);
            ASSERT_EQ(kindOf(img.getPixelAt(x, 5)), want) << "column " << x;
        }
        // The right channel stays silent, and the space between rows is not painted.
        EXPECT_EQ(kindOf(img.getPixelAt(40, 15)), GUTTER);
        EXPECT_EQ(img.getPixelAt(40, 10).getAlpha(), 0);
        EXPECT_EQ(img.getPixelAt(40, 0).getAlpha(), 0);
        // Segment lines and the row outline stay gutter coloured.
        EXPECT_EQ(kindOf(img.getPixelAt(3, 5)), GUTTER);
        EXPECT_EQ(kindOf(img.getPixelAt(40, 2)), GUTTER);
    }
}

TEST_F(VUMeterPaint, VerticalBarsRiseFromTheBottomAndTurnWhollyOverloadedPastTheMark)
{
    const struct
    {
        float level;
        Kind bar, aboveTop;
    } cases[] = {{0.999f, BAR, GUTTER}, {1.f, OVER, GUTTER}, {inf, OVER, OVER}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.level);
        VUMeter meter(VUMeter::VERTICAL);
        const auto img = render(meter, 20, 100, 0.f, c.level);
        // Right column, rows between the segment lines (98, 95, ...): the bar of a level
        // near 1.0 reaches up to row 21.
        EXPECT_EQ(kindOf(img.getPixelAt(15, 97)), c.bar);
        EXPECT_EQ(kindOf(img.getPixelAt(15, 24)), c.bar);
        EXPECT_EQ(kindOf(img.getPixelAt(15, 19)), c.aboveTop);
        // Left column silent; outline and divider in the gutter colour.
        EXPECT_EQ(kindOf(img.getPixelAt(5, 97)), GUTTER);
        EXPECT_EQ(kindOf(img.getPixelAt(10, 97)), GUTTER);
        EXPECT_EQ(kindOf(img.getPixelAt(19, 50)), GUTTER);
    }
    VUMeter silent(VUMeter::VERTICAL);
    const auto img = render(silent, 20, 100, nan, -inf);
    EXPECT_FALSE(anyPixel(img, [](juce::Colour c) { return c != gutter; }));
}
} // namespace
