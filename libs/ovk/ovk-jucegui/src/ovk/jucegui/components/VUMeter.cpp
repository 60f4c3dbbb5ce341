/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/VUMeter.h"

#include <algorithm>
#include <cmath>

namespace ovk::jucegui::components
{
VUMeter::VUMeter(Direction d) : style::StyleConsumer(Styles::styleClass), direction(d) {}

VUMeter::~VUMeter() = default;

float VUMeter::barFraction(float level)
{
    // A level the engine could not compute must not reach the integer bar lengths.
    if (std::isnan(level))
        return 0.f;
    // 0.33333334f is a third, giving the cube root; a level of 0.25 gives 0.125 and then 0.5, half
    // the bar; negative levels clamp to 0.
    return std::pow(std::clamp(0.5f * level, 0.f, 1.f), 0.33333334f);
}

void VUMeter::paint(juce::Graphics &g)
{
    const int length = direction == VERTICAL ? getHeight() : getWidth();
    // The mark in pixels along the bar's length: a 200 px horizontal meter puts it at 158.74.
    const float markAt = float(overloadMark * double(length));
    if (direction == VERTICAL)
        paintVertical(g, markAt);
    else
        paintHorizontal(g, markAt);
}

void VUMeter::paintHorizontal(juce::Graphics &g, float markAt)
{
    const auto b = getLocalBounds();
    const int x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    // Each row takes half the height less 2 px at the top and bottom: with h = 20 the rows are y +
    // 2 and y + 12, each 6 high.
    const juce::Rectangle<int> rows[2]{
        {x, y + 2, w, std::max(0, std::max(0, h / 2) - 4)},
        {x, y + h / 2 + 2, w, std::max(0, std::max(0, h - h / 2) - 4)}};
    const float lengths[2]{barFraction(levelL) * float(w), barFraction(levelR) * float(w)};
    const auto gutter = getColour(Styles::vu_gutter);

    g.setColour(gutter);
    for (const auto &row : rows)
        g.fillRect(row);

    // One horizontal gradient from x 0 to the mark serves both rows, so equal lengths show equal
    // colours.
    g.setGradientFill(juce::ColourGradient(getColour(Styles::vu_gradstart), 0.f, 0.f,
                                           getColour(Styles::vu_gradend), markAt, 0.f, false));
    for (int i = 0; i < 2; ++i)
        g.fillRect(x, rows[i].getY(), std::max(0, int(lengths[i])), rows[i].getHeight());

    // The part of a row past the mark is painted over in the overload colour: with w = 200 and
    // level 2.0 that is 42 px, from 158 to 200.
    g.setColour(getColour(Styles::vu_overload));
    for (int i = 0; i < 2; ++i)
        if (lengths[i] > markAt)
            g.fillRect(x + int(markAt), rows[i].getY(), std::max(0, int(lengths[i]) - int(markAt)),
                       rows[i].getHeight());

    g.setColour(gutter);
    for (int i = 0; i < 2; ++i)
    {
        // One-pixel gutter lines every 3 px across the filled length break the bar into segments;
        // then the row is outlined.
        for (int sx = 0; sx < int(lengths[i]); sx += 3)
            g.fillRect(sx, rows[i].getY(), 1, rows[i].getHeight());
        g.drawRect(rows[i], 1);
    }
}

void VUMeter::paintVertical(juce::Graphics &g, float markAt)
{
    const auto b = getLocalBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const float s = h;
    // The width is split in half; the right column takes whatever the left leaves, so an odd width
    // loses no pixel.
    const juce::Rectangle<float> columns[2]{
        {x, y, std::max(0.f, 0.5f * w), h},
        {x + 0.5f * w, y, std::max(0.f, (x + w) - (x + 0.5f * w)), h}};
    // Tops are measured down from the top edge: h = 100 and level 0.25 give a fraction of 0.5 and
    // a top of 50.
    const float tops[2]{s - barFraction(levelL) * s, s - barFraction(levelR) * s};
    const auto gutter = getColour(Styles::vu_gutter);
    const auto overload = getColour(Styles::vu_overload);

    g.setColour(gutter);
    for (const auto &col : columns)
        g.fillRect(col);

    // The gradient runs from the bottom edge up to the mark.
    const juce::ColourGradient gradient(getColour(Styles::vu_gradstart), 0.f, s,
                                        getColour(Styles::vu_gradend), 0.f, s - markAt, false);
    for (int i = 0; i < 2; ++i)
    {
        const juce::Rectangle<float> bar(columns[i].getX(), y + tops[i], columns[i].getWidth(),
                                         std::max(0.f, (y + h) - (y + tops[i])));
        // A column whose top is above the mark is painted entirely in the overload colour, not
        // just the part above the mark as the rows are.
        if (tops[i] < s - markAt)
            g.setColour(overload);
        else
            g.setGradientFill(gradient);
        g.fillRect(bar);
    }

    g.setColour(gutter);
    for (int i = 0; i < 2; ++i)
        for (int r = int(s) - 2; float(r) > tops[i] + 1; r -= 3)
            g.fillRect(columns[i].getX(), float(r), columns[i].getWidth(), 1.f);
    g.drawRect(getLocalBounds(), 1);
    // A one-pixel divider at half the width separates the two columns.
    g.fillRect(int(0.5f * w), 0, 1, getHeight());
}
} // namespace ovk::jucegui::components
