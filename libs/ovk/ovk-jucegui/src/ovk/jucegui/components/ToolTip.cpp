/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/ToolTip.h"

#include <algorithm>
#include <cmath>

#include "ovk/jucegui/style/Fonts.h"

namespace ovk::jucegui::components
{
namespace
{
juce::String utf8(const std::string &s) { return juce::String::fromUTF8(s.c_str()); }

// Unrounded; callers decide whether to round.
float textWidth(const juce::Font &f, const std::string &s) { return style::stringWidth(f, utf8(s)); }
} // namespace

ToolTip::ToolTip() : style::StyleConsumer(Styles::styleClass) { setSize(100, 100); }

ToolTip::~ToolTip() = default;

std::optional<ToolTip::Fonts> ToolTip::fonts()
{
    // No sheet yields no fonts, which the size and row queries below turn into 0 or no change.
    auto sheet = style();
    if (!sheet)
        return std::nullopt;
    return Fonts{sheet->getFont(Styles::styleClass, Styles::labelfont),
                 sheet->getFont(Styles::styleClass, Styles::datafont)};
}

int ToolTip::rowHeight(const Row &row, const Fonts &f)
{
    // The flags count even for empty texts. All data gives the data font height, none the title
    // font's, a mix the taller of the two.
    const int dataTexts = int(row.leftUsesDataFont) + int(row.centerUsesDataFont) +
                          int(row.rightUsesDataFont);
    if (dataTexts == 3)
        return int(f.data.getHeight());
    if (dataTexts == 0)
        return int(f.title.getHeight());
    return int(std::max(f.data.getHeight(), f.title.getHeight()));
}

int ToolTip::rowWidth(const Row &row, const Fonts &f)
{
    auto fontFor = [&f](bool data) -> const juce::Font & { return data ? f.data : f.title; };
    // A row with only a left text is that text's width, rounded up for the title font but
    // truncated for the data font.
    if (!row.rowLeadingGlyph && row.centerText.empty() && row.rightAlignText.empty())
    {
        const float w = textWidth(fontFor(row.leftUsesDataFont), row.leftAlignText);
        return int(row.leftUsesDataFont ? w : std::ceil(w));
    }
    // Otherwise 18 for a glyph, at least 4 per text, plus 4. Example: glyph, left 30, empty
    // centre, right 20.3: 18 + 30 + 4 + 20.3 + 4 = 76.3, giving 76.
    float w = row.rowLeadingGlyph ? 18.f : 0.f;
    for (auto [text, data] : {std::pair{&row.leftAlignText, row.leftUsesDataFont},
                              {&row.centerText, row.centerUsesDataFont},
                              {&row.rightAlignText, row.rightUsesDataFont}})
        w += std::max(4.f, textWidth(fontFor(data), *text));
    return int(w + 4.f);
}

int ToolTip::getRowHeight(int i)
{
    const auto f = fonts();
    // Fonts are looked up again on every call; i is not checked against tooltipData.
    return f ? rowHeight(tooltipData[size_t(i)], *f) : 0;
}

int ToolTip::getRowWidth(int i)
{
    const auto f = fonts();
    return f ? rowWidth(tooltipData[size_t(i)], *f) : 0;
}

void ToolTip::resetSizeFromData()
{
    const auto f = fonts();
    if (!f)
        return;
    // Never narrower than 60 pixels, nor than the title.
    float w = std::max(60.f, textWidth(f->title, tooltipTitle));
    float rowsHeight = 0.f;
    for (const auto &row : tooltipData)
    {
        rowsHeight += float(rowHeight(row, *f) + 2);
        w = std::max(w, float(rowWidth(row, *f)));
    }
    // Width rounds up to a multiple of 20 plus 10: 76 gives 90. Height: title plus 2, 10 of
    // padding, each row plus a 2-pixel gap, plus 2; a 14 title and two 12 rows give 56.
    setSize(int(std::ceil(w / 20.f)) * 20 + 10,
            int((f->title.getHeight() + 2.f) + 10.f + rowsHeight + 2.f));
}

void ToolTip::paint(juce::Graphics &g)
{
    auto sheet = style();
    if (!sheet)
        return;
    auto colour = [&sheet](const auto &p) { return sheet->getColour(Styles::styleClass, p); };
    const Fonts f{sheet->getFont(Styles::styleClass, Styles::labelfont),
                  sheet->getFont(Styles::styleClass, Styles::datafont)};
    const int w = getWidth();
    const float titleHeight = f.title.getHeight();

    g.fillAll(colour(Styles::background));
    g.setColour(colour(Styles::brightoutline));
    g.drawRect(getLocalBounds(), 1);
    g.setColour(colour(Styles::outline));
    // Separator sits just under the title row.
    g.drawLine(3.f, titleHeight + 8.f, float(w - 3), titleHeight + 8.f, 1.f);

    const auto text = colour(Styles::labelcolor);
    g.setColour(text);
    g.setFont(f.title);
    g.drawText(utf8(tooltipTitle), juce::Rectangle<int>(5, 5, w - 10, int(titleHeight + 2.f)),
               titleJustification, true);

    // First row's top is taken from the data font's height, not the title's.
    int y = 5 + int(f.data.getHeight() + 4.f);
    for (const auto &row : tooltipData)
    {
        const int r = std::max(0, rowHeight(row, f));
        juce::Rectangle<int> area(5, y, w - 10, r);
        if (row.rowLeadingGlyph)
        {
            GlyphPainter::paintGlyph(g, {5, y, 18, r}, *row.rowLeadingGlyph, text);
            // Colour set again after the glyph, so the texts are drawn in the label colour
            // whatever the painter left.
            g.setColour(text);
            area = {25, y, std::max(0, w - 30), r};
        }
        // All three texts share one rectangle with their own justification, so long texts can
        // overlap.
        for (auto [s, data, just] :
             {std::tuple{&row.leftAlignText, row.leftUsesDataFont, juce::Justification::centredLeft},
              {&row.centerText, row.centerUsesDataFont, juce::Justification::centred},
              {&row.rightAlignText, row.rightUsesDataFont, juce::Justification::centredRight}})
        {
            g.setFont(data ? f.data : f.title);
            g.drawText(utf8(*s), area, just, true);
        }
        // Same 2-pixel gap that resetSizeFromData adds per row.
        y += r + 2;
    }
}
} // namespace ovk::jucegui::components
