/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Painting into images and reading pixels back, for the tests that look at what a
// component or a glyph draws. Images start transparent, so alpha shows coverage.

#include <cstdlib>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovk::jucegui::test
{
inline juce::Image paintedImage(int w, int h, const std::function<void(juce::Graphics &)> &paint)
{
    juce::Image img(juce::Image::ARGB, w, h, true);
    juce::Graphics g(img);
    paint(g);
    return img;
}

inline juce::Image renderComponent(juce::Component &c)
{
    return paintedImage(c.getWidth(), c.getHeight(),
                        [&c](juce::Graphics &g) { c.paintEntireComponent(g, true); });
}

/** The smallest rectangle holding every pixel with some coverage; empty when none. */
inline juce::Rectangle<int> paintedBounds(const juce::Image &img)
{
    juce::Rectangle<int> r;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.getPixelAt(x, y).getAlpha() > 0)
                r = r.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                : r.getUnion(juce::Rectangle<int>(x, y, 1, 1));
    return r;
}

/** Same colour, alpha ignored, within a small tolerance for antialiased edges. */
inline bool sameRgb(juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

inline bool anyPixel(const juce::Image &img, const std::function<bool(juce::Colour)> &pred)
{
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (pred(img.getPixelAt(x, y)))
                return true;
    return false;
}

inline int maxAlpha(const juce::Image &img, juce::Rectangle<int> area)
{
    int m = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            m = std::max(m, int(img.getPixelAt(x, y).getAlpha()));
    return m;
}
} // namespace ovk::jucegui::test
