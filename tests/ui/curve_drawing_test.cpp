/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ovk/filtersplusplus/filter_payload.h"
#include "ui/filter-curve-drawing.h"
#include "ui/filter-curve-worker.h"

#include "curve_test_support.h"

using namespace quorvel::plenna::ui;
namespace cd = quorvel::plenna::ui::curve_display;
namespace fpp = ovk::filtersplusplus;

namespace
{
// Only the red entry passes isCurvePixel, and only the blue one is what the fill test looks for;
// the black and grey entries match neither.
const cd::Palette testPalette{juce::Colours::black, juce::Colour(0xff404040), juce::Colours::blue,
                              juce::Colours::red};

// The thresholds ask for a strongly red pixel with little green or blue, so the black background,
// the grey entry and the blue fill never count as curve.
bool isCurvePixel(juce::Colour c) { return c.getRed() > 140 && c.getGreen() < 90 && c.getBlue() < 90; }
} // namespace

TEST(CurveDisplay, MapsTheFrequencyAndLevelRangeOntoTheWholeArea)
{
    EXPECT_NEAR(cd::xOf(std::log10(6.f), 416.f), 0.f, 1e-3);
    EXPECT_NEAR(cd::xOf(std::log10(20000.f), 416.f), 416.f, 1e-2);
    // Levels run from 24 dB at the top to -60 dB at the bottom, an 84 dB span, so 0 dB lies 24/84
    // = 2/7 of the way down: about 28.57 of 100 pixels.
    EXPECT_NEAR(cd::yOf(24.f, 176.f), 0.f, 1e-4);
    EXPECT_NEAR(cd::yOf(-60.f, 176.f), 176.f, 1e-3);
    EXPECT_NEAR(cd::yOf(0.f, 100.f), 100.f * 2.f / 7.f, 1e-4);
    // The cutoff checks pin values: a cutoff of 0 sits at 0.5295 of the width, and cutoffAt gives
    // -74.36 at 0 and 66.08 at 1.
    EXPECT_NEAR(cd::xOfCutoff(0.f, 1.f), 0.5295f, 1e-4);
    EXPECT_NEAR(cd::cutoffAt(0.f), -74.36f, 0.01f);
    EXPECT_NEAR(cd::cutoffAt(1.f), 66.08f, 0.01f);
}

TEST(CurveDisplay, PathDropsPointsWithinHalfAPixelAndKeepsTheLowestLevel)
{
    CurveResult r;
    // 2000 points over log10 0.8 to 4.3 fall about ten to each of 200 pixels, so most must be
    // thinned out; point 1500 dips to -90 dB, below the -60 dB floor.
    for (int i = 0; i < 2000; ++i)
    {
        r.logFrequencies.push_back(0.8f + 3.5f * (float)i / 1999.f);
        r.magnitudes.push_back(i == 1500 ? -90.f : -6.f);
    }
    auto curve = cd::buildCurvePath(r.logFrequencies, r.magnitudes, 200.f, 100.f);
    float lastX = -1.f;
    int points = 0;
    for (juce::Path::Iterator it(curve.path); it.next();)
    {
        if (points > 0)
        {
            EXPECT_GT(it.x1 - lastX, 0.5f);
        }
        lastX = it.x1;
        ++points;
    }
    // Kept points more than half a pixel apart across 200 pixels allow at most 2*200+1; more than
    // 150 shows the thinning still keeps a dense curve.
    EXPECT_LE(points, 2 * 200 + 1);
    EXPECT_GT(points, 150);
    EXPECT_EQ(curve.lowestDb, -90.f) << "a kept point at -90 dB lowers the fill's floor";
}

TEST(CurveDisplay, DrawnCurveFollowsThePlottersResponse)
{
    struct Case
    {
        fpp::FilterModel model;
        float cutoff, res;
    };
    // A gentle low-pass, a resonant band-pass-like curve and a comb's ripples.
    const Case cases[] = {{fpp::FilterModel::KestroClassic, 0.f, 0.2f},
                          {fpp::FilterModel::VintageLadder, 20.f, 0.7f},
                          {fpp::FilterModel::CytomicSvf, -20.f, 0.5f}};
    const int W = 416, H = 176;
    ovk::filters::FilterPlotter plotter(14);
    for (const auto &c : cases)
    {
        auto config = fpp::details::FilterPayload::availableModelConfigurations(c.model, true).front();
        SCOPED_TRACE(fpp::toString(c.model) + " " + config.toString());
        auto response = computeResponse(plotter, {c.cutoff, c.res, 0.f, c.model, config});
        ASSERT_FALSE(response.magnitudes.empty());

        juce::Image image(juce::Image::ARGB, W, H, true);
        {
            juce::Graphics g(image);
            cd::drawResponse(g, (float)W, (float)H, testPalette, response.logFrequencies, response.magnitudes, 2,
                             juce::Font(10.f));
        }
        // Columns from x 10 to below 406 in steps of 7 give 57; more than 20 must show the curve
        // inside the area.
        const int checked = plenna_curve_test::expectCurveFollowsResponse(image, (float)W, (float)H, 1.f, response,
                                                                          isCurvePixel);
        EXPECT_GT(checked, 20);
    }
}

TEST(CurveDisplay, FillFollowsTheGraphicsMode)
{
    CurveResult r;
    for (int i = 0; i < 100; ++i)
    {
        r.logFrequencies.push_back(0.8f + 3.5f * (float)i / 99.f);
        r.magnitudes.push_back(0.f);
    }
    // Below the 0 dB line and above the -60 dB floor, only the fill can colour a pixel blue.
    auto blueBelowTheLine = [&](int mode) {
        juce::Image image(juce::Image::ARGB, 200, 100, true);
        juce::Graphics g(image);
        cd::drawResponse(g, 200.f, 100.f, testPalette, r.logFrequencies, r.magnitudes, mode, juce::Font(10.f));
        // A flat 0 dB line in this 200 by 100 area lies near y 28.6, so pixel (150, 60) sits below
        // it and above the floor.
        return image.getPixelAt(150, 60).getBlue();
    };
    const auto full = blueBelowTheLine(0), reduced = blueBelowTheLine(1), minimal = blueBelowTheLine(2);
    EXPECT_GT(full, 0);
    EXPECT_GT(reduced, 0);
    EXPECT_EQ(minimal, 0);
    EXPECT_NE(full, reduced) << "Full graphics fills with a gradient, Reduced with a plain colour";
}
