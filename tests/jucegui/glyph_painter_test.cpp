/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "jucegui-test-support.h"
#include "render-support.h"

#include <string>

#include "ovk/jucegui/components/GlyphFiles.h"
#include "ovk/jucegui/components/GlyphPainter.h"
#include "ovk/jucegui/style/StyleSheet.h"

namespace
{
using namespace ovk::jucegui;
using namespace ovk::jucegui::test;
using components::GlyphPainter;
namespace files = components::glyph_files;

// The glyph colour is an opaque green, apart from the red and orchid fallback fills and the white
// in polyphony, so a pixel can be told as ink or not.
const juce::Colour ink{0xFF20C040};

// Paints one glyph into a transparent w x h image. The int is cast to GlyphType, so the tests can
// also pass values outside the enum.
juce::Image glyphImage(int w, int h, juce::Rectangle<int> r, int type, juce::Colour c = ink)
{
    return paintedImage(w, h, [&](juce::Graphics &g) {
        GlyphPainter::paintGlyph(g, r, GlyphPainter::GlyphType(type), c);
    });
}

// This needs full alpha and an exact RGB match, so anti-aliased edge pixels fail it; the tests
// probe interior pixels.
bool isOpaque(juce::Colour c, juce::Colour want) { return c.getAlpha() == 255 && sameRgb(c, want, 0); }

TEST(GlyphFiles, EveryFileIsEmbeddedByItsPathAndParses)
{
    // The count is pinned, so adding or removing a file fails here until this number is updated.
    ASSERT_EQ(files::fileCount, 48u);
    for (size_t i = 0; i < files::fileCount; ++i)
    {
        const std::string path = files::files[i].path;
        SCOPED_TRACE(path);
        // rfind with position 0 returns 0 only when the path starts with the prefix.
        EXPECT_EQ(path.rfind("res/glyphs/", 0), 0u);
        const auto bytes = files::find(path);
        ASSERT_NE(bytes.data(), nullptr);
        EXPECT_NE(juce::Drawable::createFromImageData(bytes.data(), bytes.size()), nullptr);
    }
    EXPECT_EQ(files::find("res/glyphs/no-such-glyph.svg").data(), nullptr);
    // Lookup needs the full embedded path; a bare file name finds nothing.
    EXPECT_EQ(files::find("up.svg").data(), nullptr);
}

// Every glyph, from a file or from code, draws in the caller's colour, inside its
// rectangle, and none falls back to the missing (red) or unreadable (orchid) fill.
TEST(GlyphPainterPaint, EveryGlyphDrawsInItsRectangleInTheGivenColour)
{
    const juce::Rectangle<int> r(4, 4, 24, 24);
    // Only valid types are checked here; glyphCount itself is tested as an unknown value further
    // down.
    for (int type = 0; type < GlyphPainter::glyphCount; ++type)
    {
        SCOPED_TRACE(type);
        const auto img = glyphImage(32, 32, r, type);
        const auto painted = paintedBounds(img);
        ASSERT_FALSE(painted.isEmpty());
        // The rectangle leaves a 4-pixel border in the 32 x 32 image, so a glyph that overruns it
        // shows up as painted pixels outside r.
        EXPECT_TRUE(r.contains(painted)) << painted.toString();
        EXPECT_TRUE(anyPixel(img, [](juce::Colour c) { return c.getAlpha() > 0 && sameRgb(c, ink); }));
        EXPECT_FALSE(anyPixel(img, [](juce::Colour c) {
            return isOpaque(c, juce::Colours::red) || isOpaque(c, juce::Colours::orchid);
        }));
    }
}

// The files are drawn from their view box, scaled to the rectangle's shorter side and
// placed at its top-left corner.
TEST(GlyphPainterPaint, SvgGlyphsScaleFromTheirViewBoxToTheTopLeft)
{
    struct Case
    {
        GlyphPainter::GlyphType type;
        int w, h;
        juce::Rectangle<int> expected; // the drawing's outline in view units, scaled
    };
    // show-info's ring spans 0.5..15.5 of its 16-unit view, vaspen-logo's 1.5..22.5 of 24.
    const Case cases[] = {
        {GlyphPainter::SHOW_INFO, 32, 32, {1, 1, 30, 30}},
        {GlyphPainter::VASPEN_LOGO, 32, 32, {2, 2, 28, 28}},
        {GlyphPainter::VASPEN_LOGO, 40, 20, {1, 1, 18, 18}},
        {GlyphPainter::SHOW_INFO, 16, 40, {0, 0, 16, 16}},
    };
    // For example, vaspen-logo in 40 x 20 scales by 20/24 = 0.83: 1.5..22.5 becomes 1.25..18.75,
    // which is about {1, 1, 18, 18}, left-aligned rather than centred. In 16 x 40 show-info scales
    // by 1.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " in " << c.w << "x" << c.h);
        const auto painted = paintedBounds(glyphImage(c.w, c.h, {0, 0, c.w, c.h}, c.type));
        // The one-pixel tolerance on each edge absorbs anti-aliasing at the outline.
        EXPECT_NEAR(painted.getX(), c.expected.getX(), 1);
        EXPECT_NEAR(painted.getY(), c.expected.getY(), 1);
        EXPECT_NEAR(painted.getRight(), c.expected.getRight(), 1);
        EXPECT_NEAR(painted.getBottom(), c.expected.getBottom(), 1);
    }
}

TEST(GlyphPainterPaint, PowerLightIsACircleOfRadiusSevenTenthsOfHalfTheShorterSide)
{
    // 20 x 10: radius 3.5 around (10, 5).
    const auto on = glyphImage(20, 10, {0, 0, 20, 10}, GlyphPainter::POWER_LIGHT);
    // Pixel (9, 4) has its centre 0.5 from (10, 5), and (7, 5) is 2.5 away; both are inside the
    // 3.5 radius. Pixel (5, 5) is 4.5 away and row 0 is 4.5 away, both outside.
    EXPECT_TRUE(isOpaque(on.getPixelAt(9, 4), ink));
    EXPECT_TRUE(isOpaque(on.getPixelAt(7, 5), ink));
    EXPECT_EQ(on.getPixelAt(5, 5).getAlpha(), 0);
    EXPECT_EQ(on.getPixelAt(10, 0).getAlpha(), 0);
    // The edges 10 ± 3.5 and 5 ± 3.5 touch columns 6..13 and rows 1..8, hence 8 x 8 at (6, 1).
    EXPECT_EQ(paintedBounds(on), juce::Rectangle<int>(6, 1, 8, 8));

    const auto off = glyphImage(20, 10, {0, 0, 20, 10}, GlyphPainter::POWER_LIGHT_OFF);
    // The off form leaves the centre empty but paints near the edge, within the same bounds as the
    // filled one.
    EXPECT_EQ(off.getPixelAt(9, 4).getAlpha(), 0);
    EXPECT_GT(off.getPixelAt(10, 1).getAlpha(), 0);
    EXPECT_EQ(paintedBounds(off), paintedBounds(on));
}

TEST(GlyphPainterPaint, UnknownValuesDrawAnAlternatingTargetInsideTheRectangle)
{
    // Values at the end of the enum, below it and far above it all take the same fallback pattern.
    for (int type : {GlyphPainter::glyphCount, -1, 1000})
    {
        SCOPED_TRACE(type);
        const auto img = glyphImage(16, 16, {0, 0, 16, 16}, type);
        // The first pixel in from the corner is empty; then the pattern switches between red and
        // black going inward.
        EXPECT_EQ(img.getPixelAt(3, 3).getAlpha(), 0);
        EXPECT_TRUE(isOpaque(img.getPixelAt(4, 4), juce::Colours::red));
        EXPECT_TRUE(isOpaque(img.getPixelAt(5, 5), juce::Colours::black));
        EXPECT_TRUE(isOpaque(img.getPixelAt(6, 9), juce::Colours::red));
        EXPECT_TRUE(isOpaque(img.getPixelAt(8, 7), juce::Colours::black));
        EXPECT_TRUE(isOpaque(img.getPixelAt(11, 11), juce::Colours::red));
    }
    // A rectangle too small for the target's margin is filled, not drawn around.
    const auto tiny = glyphImage(10, 10, {4, 4, 2, 2}, GlyphPainter::glyphCount);
    // A 2 x 2 rectangle is covered exactly, with nothing painted outside it.
    EXPECT_EQ(paintedBounds(tiny), juce::Rectangle<int>(4, 4, 2, 2));
}

TEST(GlyphPainterPaint, TheCallersAlphaCarriesOverWhileOtherColoursStay)
{
    const auto half = glyphImage(24, 24, {0, 0, 24, 24}, GlyphPainter::PLUS, ink.withAlpha(0.5f));
    // An alpha of 0.5 gives about 127.5, so the peak alpha should be near 128.
    EXPECT_NEAR(maxAlpha(half, {0, 0, 24, 24}), 128, 2);

    // Polyphony's note heads are white in the file and stay white.
    const auto poly = glyphImage(24, 24, {0, 0, 24, 24}, GlyphPainter::POLYPHONY);
    // Only the file's own glyph colour is replaced by ink; other fills such as white keep their
    // colour.
    EXPECT_TRUE(anyPixel(poly, [](juce::Colour c) { return isOpaque(c, juce::Colours::white); }));
    EXPECT_TRUE(anyPixel(poly, [](juce::Colour c) { return isOpaque(c, ink); }));
}

TEST(GlyphPainterPaint, AMissingFileFillsTheRectangleRed)
{
    const auto img = paintedImage(12, 12, [](juce::Graphics &g) {
        // The path is not embedded, so the whole 8 x 8 target becomes red, matching the fallback
        // that the all-glyphs test rules out for real files.
        GlyphPainter::paintFromSvg(g, {2, 2, 8, 8}, "res/glyphs/no-such-glyph.svg",
                                   int(GlyphPainter::svgColour), 24, 24, ink);
    });
    EXPECT_EQ(paintedBounds(img), juce::Rectangle<int>(2, 2, 8, 8));
    EXPECT_TRUE(isOpaque(img.getPixelAt(5, 5), juce::Colours::red));
}

TEST(GlyphPainterComponent, DrawsItsGlyphInTheLabelColourHalfTransparentWhenDisabled)
{
    // The sheets are initialised before a built-in sheet is fetched, the same order the gallery's
    // main uses.
    style::StyleSheet::initializeStyleSheets([]() {});
    GlyphPainter painter(GlyphPainter::PLUS);
    painter.setSize(24, 24);
    painter.setStyle(style::StyleSheet::getBuiltInStyleSheet(style::StyleSheet::DARK));

    const auto enabled = renderComponent(painter);
    // (12, 8) sits on the centre column of the plus, where the dark sheet's label colour
    // 0xFFDCDCDC should be fully opaque.
    EXPECT_TRUE(isOpaque(enabled.getPixelAt(12, 8), juce::Colour(0xFFDCDCDC)));

    painter.setEnabled(false);
    const auto disabled = renderComponent(painter);
    EXPECT_TRUE(sameRgb(disabled.getPixelAt(12, 8), juce::Colour(0xFFDCDCDC)));
    // When disabled, the colour keeps its RGB and only the alpha drops, to about half of 255.
    EXPECT_NEAR(disabled.getPixelAt(12, 8).getAlpha(), 128, 2);
}
} // namespace
