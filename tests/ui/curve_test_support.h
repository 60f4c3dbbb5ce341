/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Checks a drawn response curve against the response it was drawn from.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <juce_graphics/juce_graphics.h>

#include "ui/filter-curve-drawing.h"
#include "ui/filter-curve-worker.h"

namespace plenna_curve_test
{
namespace cd = quorvel::plenna::ui::curve_display;

/** The level of a response at log-frequency L, interpolated between its points. */
inline float levelAt(const quorvel::plenna::ui::CurveResult &r, float L)
{
    auto it = std::lower_bound(r.logFrequencies.begin() + 1, r.logFrequencies.end(), L);
    size_t i = (size_t)(it - r.logFrequencies.begin());
    if (i >= r.logFrequencies.size())
        return r.magnitudes.back();
    float a = r.logFrequencies[i - 1], b = r.logFrequencies[i];
    float t = b > a ? (L - a) / (b - a) : 0.f;
    return r.magnitudes[i - 1] + t * (r.magnitudes[i] - r.magnitudes[i - 1]);
}

/**
 * For columns across the image (W x H logical pixels drawn at `scale`), the
 * topmost pixel of the curve's colour lies where the response puts the curve;
 * answers how many columns were checked.
 */
inline int expectCurveFollowsResponse(const juce::Image &image, float W, float H, float scale,
                                      const quorvel::plenna::ui::CurveResult &response,
                                      const std::function<bool(juce::Colour)> &isCurvePixel)
{
    int checked = 0;
    for (float x = 10.f; x < W - 10.f; x += 7.f)
    {
        // Where the curve is steep it spans several rows: accept the rows it passes through.
        float lo = 1e9f, hi = -1e9f;
        for (float dx : {-1.f, 0.f, 1.f})
        {
            float L = (x + dx) / W / cd::invLogSpan - cd::negLogLow;
            float y = cd::yOf(levelAt(response, L), H);
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        if (hi < 1.f || lo > H - 1.f)
            continue;
        int found = -1;
        for (int py = 0; py < image.getHeight() && found < 0; ++py)
            if (isCurvePixel(image.getPixelAt((int)(x * scale), py)))
                found = py;
        EXPECT_GE(found, 0) << "no curve drawn at x " << x;
        if (found < 0)
            continue;
        EXPECT_GE((float)found / scale, lo - 2.5f) << "x " << x;
        EXPECT_LE((float)found / scale, hi + 2.5f) << "x " << x;
        ++checked;
    }
    return checked;
}
} // namespace plenna_curve_test
