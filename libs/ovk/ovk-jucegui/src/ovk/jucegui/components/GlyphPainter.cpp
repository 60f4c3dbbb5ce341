/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/GlyphPainter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ovk/jucegui/components/GlyphFiles.h"

namespace ovk::jucegui::components
{
namespace
{
// The arc angles of the mono and stereo glyphs are in radians, measured clockwise from twelve
// o'clock as JUCE's addCentredArc takes them.
constexpr float pi{juce::MathConstants<float>::pi};

// The file of each glyph, by its number; null where the glyph is drawn in code.
constexpr std::array<const char *, GlyphPainter::glyphCount> glyphFile{
    "up",
    "down",
    "left",
    "right",
    "ellipsis-h",
    "ellipsis-v",
    "up-down",
    "left-right",
    "plus",
    "minus",
    "plus-minus",
    "reverse",
    "forward-backward",
    "pan",
    "volume",
    "tuning",
    "metronome",
    nullptr, // KEYBOARD
    "arrow-ltor",
    "add-mod",
    "mul-mod",
    "step-count",
    nullptr, // POWER_LIGHT
    nullptr, // POWER_LIGHT_OFF
    "routing-pre-fx",
    "routing-pre-fader",
    "routing-post-fader",
    "folder",
    "file-music",
    "favorite",
    "save",
    "search",
    "settings",
    "close",
    "edit",
    "show-info",
    "link",
    "lock",
    "pin",
    "unpin",
    "power",
    "memory",
    "midi",
    "speaker",
    "portamento",
    "curve",
    "polyphony",
    nullptr, // DICE
    "freeze",
    "note-priority",
    nullptr, // MONO
    nullptr, // STEREO
    nullptr, // HAMBURGER
    "brintel-logo",
    "vaspen-logo",
};

// The keyboard is drawn in a square of side m - 6, centred and inset by 3: a 30x20 rectangle gives
// m 20 and s 14, starting 8 from the left and 3 from the top.
void paintKeyboard(juce::Graphics &g, const juce::Rectangle<int> &r)
{
    const int m = std::min(r.getWidth(), r.getHeight());
    const float s = float(std::max(0, m - 6));
    const float x = float(r.getX() + (r.getWidth() - m) / 2 + 3);
    const float y = float(r.getY() + (r.getHeight() - m) / 2 + 3);
    // Four vertical lines at thirds of s make three white keys; the two black keys are 0.2s wide
    // and 0.6s tall, centred on the inner lines.
    for (int i = 0; i <= 3; ++i)
        g.drawLine(x + i * s / 3, y, x + i * s / 3, y + s);
    g.drawLine(x, y + s, x + s, y + s);
    for (int i = 1; i <= 2; ++i)
        g.fillRect(x + i * s / 3 - 0.1f * s, y, 0.2f * s, 0.6f * s);
}

void paintHamburger(juce::Graphics &g, const juce::Rectangle<int> &r)
{
    const int m = std::min(r.getWidth(), r.getHeight());
    const float s = float(std::max(0, m - 2));
    // The saved state restores the transform on return, so the translation does not carry over to
    // later drawing on g.
    juce::Graphics::ScopedSaveState save(g);
    g.addTransform(juce::AffineTransform::translation(
        float(r.getX() + (r.getWidth() - m) / 2 + 1), float(r.getY() + (r.getHeight() - m) / 2 + 1)));
    // Three bars, 1 pixel high, at 30, 50 and 70 percent of s, inset 2 on each side.
    for (float at : {0.3f, 0.5f, 0.7f})
        g.fillRoundedRectangle(2.f, at * s - 0.5f, std::max(0.f, s - 4), 1.f, 1.f);
}

// A small target of alternating squares. Starts at the rectangle's edge at the
// latest, so a tiny rectangle does not draw around itself.
void paintUnknown(juce::Graphics &g, const juce::Rectangle<int> &r)
{
    const int w = r.getWidth(), h = r.getHeight();
    const int m = std::min(w, h);
    // The k-th fill is inset k pixels on every side, alternating red and black into nested frames;
    // for m 20, k runs 4 to 19, and for m 3 it starts at 1.
    for (int k = std::max(0, std::min(m - 2, 4)); k < m; ++k)
    {
        g.setColour(k % 2 == 0 ? juce::Colours::red : juce::Colours::black);
        g.fillRect(r.getX() + k, r.getY() + k, std::max(0, w - 2 * k), std::max(0, h - 2 * k));
    }
}
} // namespace

// The glyph number is fixed at construction; the colour comes from the style class at paint time.
GlyphPainter::GlyphPainter(GlyphType g) : style::StyleConsumer(Styles::styleClass), glyph(g) {}

GlyphPainter::~GlyphPainter() = default;

void GlyphPainter::paint(juce::Graphics &g)
{
    auto c = getColour(Styles::labelcolor);
    // A disabled painter draws the same glyph at half opacity.
    if (!isEnabled())
        c = c.withAlpha(0.5f);
    paintGlyph(g, getLocalBounds(), glyph, c);
}

void GlyphPainter::paintGlyph(juce::Graphics &g, const juce::Rectangle<int> &r, GlyphType type,
                              const juce::Colour &c)
{
    g.setColour(c);
    // Numbers outside the table draw the unknown target instead of indexing glyphFile.
    if (type < 0 || type >= glyphCount)
    {
        paintUnknown(g, r);
        return;
    }
    if (const char *file = glyphFile[size_t(type)])
    {
        // SHOW_INFO's file is laid out on a 16-unit view and every other file on 24 units; the
        // path is built as res/glyphs/<name>.svg to match the compiled-in keys.
        const int view = type == SHOW_INFO ? 16 : 24;
        paintFromSvg(g, r, std::string("res/glyphs/") + file + ".svg", int(svgColour), view, view,
                     c);
        return;
    }
    // Each table entry with no file is handled by one of these cases.
    switch (type)
    {
    case KEYBOARD:
        paintKeyboard(g, r);
        break;
    case POWER_LIGHT:
    case POWER_LIGHT_OFF:
        paintPowerLight(g, r, type == POWER_LIGHT);
        break;
    case DICE:
        paintDice(g, r);
        break;
    case MONO:
        paintMonoGlyph(g, r);
        break;
    case STEREO:
        paintStereoGlyph(g, r);
        break;
    case HAMBURGER:
        paintHamburger(g, r);
        break;
    default:
        break;
    }
}

void GlyphPainter::paintFromSvg(juce::Graphics &g, const juce::Rectangle<int> &r,
                                const std::string &path, int colourToReplace, int viewWidth,
                                int viewHeight, const juce::Colour &c)
{
    const auto bytes = glyph_files::find(path);
    // A missing file fills the rectangle red and an unparseable one fills it orchid, so either
    // failure shows plainly on screen.
    if (bytes.data() == nullptr)
    {
        g.setColour(juce::Colours::red);
        g.fillRect(r);
        return;
    }
    auto drawable = juce::Drawable::createFromImageData(bytes.data(), bytes.size());
    if (!drawable)
    {
        g.setColour(juce::Colours::orchid);
        g.fillRect(r);
        return;
    }
    // A view size below 1 falls back to the drawable's own size.
    const float vw = float(viewWidth < 1 ? drawable->getWidth() : viewWidth);
    const float vh = float(viewHeight < 1 ? drawable->getHeight() : viewHeight);
    // Every use of the key colour in the SVG is replaced by c; the int is reinterpreted as a
    // 32-bit ARGB value.
    drawable->replaceColour(juce::Colour(uint32_t(colourToReplace)), c);
    // One uniform scale fits the view inside r by its tighter side: a 24-unit view in 48x32 scales
    // by 32/24. The drawing is anchored at r's top-left corner, not centred.
    const float scale = std::min(float(r.getHeight()) / vh, float(r.getWidth()) / vw);
    drawable->draw(g, 1.f,
                   juce::AffineTransform::scale(scale).translated(float(r.getX()), float(r.getY())));
}

void GlyphPainter::paintPowerLight(juce::Graphics &g, const juce::Rectangle<int> &r, bool on)
{
    // The radius is 35 percent of the smaller side: 20x20 gives 7 and a 14x14 box centred on the
    // middle. When on the disc is filled, when off it is a 1-pixel ring.
    const float radius = float(std::min(r.getWidth(), r.getHeight())) * 0.7f * 0.5f;
    const juce::Rectangle<float> box(float(r.getX() + r.getWidth() / 2) - radius,
                                     float(r.getY() + r.getHeight() / 2) - radius, 2 * radius,
                                     2 * radius);
    if (on)
        g.fillEllipse(box);
    else
        g.drawEllipse(box, 1.f);
}

void GlyphPainter::paintDice(juce::Graphics &g, const juce::Rectangle<int> &r)
{
    const float x = float(r.getX() + 3), y = float(r.getY() + 3);
    g.drawRoundedRectangle(x, y, float(std::max(0, r.getWidth() - 6)),
                           float(std::max(0, r.getHeight() - 6)), 2.f, 1.f);
    // Pip spacing follows the height only: height 26 gives s 20, q 5 and pip radius 1.5, with pips
    // at (5,5), (15,5), (10,10), (5,15) and (15,15) from the inset corner.
    const float s = float(std::max(0, r.getHeight() - 6));
    const float q = 0.25f * s, p = 0.075f * s;
    for (auto [px, py] : {std::pair{q, q}, {3 * q, q}, {2 * q, 2 * q}, {q, 3 * q}, {3 * q, 3 * q}})
        g.fillEllipse(x + px - p, y + py - p, 2 * p, 2 * p);
}

void GlyphPainter::paintMonoGlyph(juce::Graphics &g, const juce::Rectangle<int> &r)
{
    const float m = float(std::min(r.getWidth(), r.getHeight()));
    const float d = 0.6f * m;
    const float cx = float(r.getX()) + 0.5f * float(r.getWidth());
    // cy is the bottom edge of a band of height d centred vertically, so the arcs, spanning 45
    // degrees either side of straight up, rise from there.
    const float cy = float(r.getY()) + (float(r.getHeight()) - d) / 2 + d;
    juce::Path waves;
    for (int i = 0; i < 3; ++i)
    {
        // Radii of 0.3, 0.55 and 0.8 of d; each arc starts a new subpath, so the three are not
        // joined.
        const float radius = (0.3f + 0.25f * float(i)) * d;
        waves.addCentredArc(cx, cy, radius, radius, 0.f, -pi / 4, pi / 4, true);
    }
    g.strokePath(waves, juce::PathStrokeType(1.f));
}

void GlyphPainter::paintStereoGlyph(juce::Graphics &g, const juce::Rectangle<int> &r)
{
    // The base radius is 40 percent of the smaller side, centred on the rectangle.
    const float r0 = float(std::min(r.getWidth(), r.getHeight())) * 0.8f * 0.5f;
    const float cx = float(r.getX() + r.getWidth() / 2);
    const float cy = float(r.getY() + r.getHeight() / 2);
    juce::Path waves;
    for (int i = 0; i < 3; ++i)
    {
        const float radius = (0.3f + 0.25f * float(i)) * r0;
        // Each ring draws a left and a right arc, each 90 degrees wide around the horizontal,
        // leaving gaps at the top and bottom.
        waves.addCentredArc(cx, cy, radius, radius, 0.f, -3 * pi / 4, -pi / 4, true);
        waves.addCentredArc(cx, cy, radius, radius, 0.f, pi / 4, 3 * pi / 4, true);
    }
    g.strokePath(waves, juce::PathStrokeType(1.f));
}
} // namespace ovk::jucegui::components
