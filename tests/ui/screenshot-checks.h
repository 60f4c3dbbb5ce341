/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// What the screenshot tests check of a picture besides its being written: the skin's
// colour dominating, something drawn in every part, and a curve in every curve area.
// Areas are in the picture's pixels. And the wait before a picture of the curves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucegui-test-support.h"
#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/style/StyleSheet.h"
#include "ui/filter-curve.h"
#include "ui/filter-panel.h"
#include "ui/plugin-editor.h"

namespace plenna_screens
{
inline bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

/** How many pixels of an area have each colour (alpha ignored; screenshots are opaque). */
inline std::map<juce::uint32, int> colourCounts(const juce::Image &image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt(x, y).withAlpha(juce::uint8(255)).getARGB()];
    return counts;
}

/** The colour most pixels of the area have, and the share of the area they cover. */
inline std::pair<juce::Colour, double> dominantColour(const juce::Image &image, juce::Rectangle<int> area)
{
    const auto counts = colourCounts(image, area);
    auto top = std::max_element(counts.begin(), counts.end(),
                                [](const auto &a, const auto &b) { return a.second < b.second; });
    if (top == counts.end())
        return {juce::Colours::transparentBlack, 0.0};
    return {juce::Colour(top->first), double(top->second) / double(area.getWidth() * area.getHeight())};
}

inline int countNear(const juce::Image &image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near(image.getPixelAt(x, y), colour, tolerance);
    return n;
}

/**
 * The skin shows: its panels' background is the picture's commonest colour. `least`
 * is the share of the picture that colour must at least cover.
 */
inline void expectSkinDominates(const juce::Image &image, const ovk::jucegui::style::StyleSheet &sheet,
                                double least, const std::string &what)
{
    namespace jcmp = ovk::jucegui::components;
    const auto panel = sheet.getColour(jcmp::styles::NamedPanel::styleClass, jcmp::base_styles::Base::background);
    const auto [colour, share] = dominantColour(image, image.getBounds());
    EXPECT_TRUE(near(colour, panel, 2)) << what << ": " << colour.toDisplayString(false).toStdString()
                                        << " dominates, not the panels' " << panel.toDisplayString(false).toStdString();
    EXPECT_GE(share, least) << what;
}

/** Something beyond a plain fill was drawn in the area: many colours, none covering nearly all. */
inline void expectDrawnIn(const juce::Image &image, juce::Rectangle<int> area, const std::string &what)
{
    const auto counts = colourCounts(image, area);
    EXPECT_GE(counts.size(), 16u) << what << " " << area.toString().toStdString();
    EXPECT_LT(dominantColour(image, area).second, 0.97) << what << " " << area.toString().toStdString();
}

/**
 * A response curve was stroked across the area: pixels of the stroke colour in at
 * least half of its columns. Rows in `skipRows` (a hovered curve's horizontal
 * crosshair, drawn in the same colour) do not count.
 */
inline void expectCurveIn(const juce::Image &image, juce::Rectangle<int> area, juce::Colour stroke,
                          const std::string &what, juce::Range<int> skipRows = {})
{
    area = area.getIntersection(image.getBounds());
    int columns = 0;
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        bool found = false;
        for (int y = area.getY(); y < area.getBottom() && !found; ++y)
            found = !skipRows.contains(y) && near(image.getPixelAt(x, y), stroke, 24);
        columns += found;
    }
    EXPECT_GE(columns, area.getWidth() / 2) << what << ": curve colour in " << columns << " of " << area.getWidth()
                                            << " columns";
}

/**
 * Runs the editor's idle tick and JUCE's messages until every filter panel's curve
 * shows the newest setting handed to its worker; false once the shared bound passed.
 */
inline bool curvesArrive(quorvel::plenna::ui::PluginEditor &editor)
{
    return plenna_test::waitUntil(
        [&] {
            return std::all_of(editor.filterPanels.begin(), editor.filterPanels.end(),
                               [](const auto &panel) { return panel->curve->showsNewest(); });
        },
        [&] {
            editor.idle();
            ovk::jucegui::test::pumpMessages();
            juce::Thread::sleep(2);
        });
}
} // namespace plenna_screens
