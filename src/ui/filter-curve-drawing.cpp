/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/filter-curve-drawing.h"

#include <algorithm>

#include <fmt/format.h>

namespace quorvel::plenna::ui::curve_display
{
// Starts the path at the first point and keeps a later point only when it lies more than half a
// pixel right of the last kept one. For example, with W = 400, two points 0.3 px apart become one
// vertex. Only kept points lower lowestDb, which begins at min(bottomDb, first level), so it is
// never above -60 dB.
CurvePath buildCurvePath(const std::vector<float> &logFrequencies, const std::vector<float> &magnitudes,
                         float width, float height)
{
    CurvePath result;
    const size_t n = std::min(logFrequencies.size(), magnitudes.size());
    // No points (or one list empty) gives an empty path with lowestDb left at bottomDb.
    if (n == 0)
        return result;
    float lastX = xOf(logFrequencies[0], width);
    result.path.startNewSubPath(lastX, yOf(magnitudes[0], height));
    result.lowestDb = std::min(bottomDb, magnitudes[0]);
    for (size_t i = 1; i < n; ++i)
    {
        const float x = xOf(logFrequencies[i], width);
        if (x - lastX <= 0.5f)
            continue;
        result.path.lineTo(x, yOf(magnitudes[i], height));
        result.lowestDb = std::min(result.lowestDb, magnitudes[i]);
        lastX = x;
    }
    return result;
}

void drawResponse(juce::Graphics &g, float width, float height, const Palette &palette,
                  const std::vector<float> &logFrequencies, const std::vector<float> &magnitudes, int graphicsMode,
                  const juce::Font &labelFont)
{
    g.fillAll(palette.gutter);

    g.setColour(palette.outline);
    g.setFont(labelFont);
    // Decade lines at log10 1 to 4, i.e. 10 Hz, 100 Hz, "1 kHz" and "10 kHz". With the header's
    // mapping, 10 Hz lies near 0.063 W and 10 kHz near 0.915 W.
    for (int p = 1; p <= 4; ++p)
    {
        const int x = (int)xOf((float)p, width);
        g.drawVerticalLine(x, 0.f, height);
        const double hz = std::pow(10.0, p);
        auto text = hz >= 1000.0 ? fmt::format("{:.0f} kHz", hz / 1000.0) : fmt::format("{:.0f} Hz", hz);
        g.drawText(juce::String(text), x + 2, (int)height - 22, 100, 20, juce::Justification::bottomLeft, true);
    }
    // Steps 24, 0, -24, -48 dB; the next step, -72, is below bottomDb and ends the loop. yOf(24)
    // is 0, the top edge.
    for (float db = topDb; db >= bottomDb; db -= 24.f)
    {
        const int y = (int)yOf(db, height);
        g.drawHorizontalLine(y, 0.f, width);
        g.drawText(juce::String(fmt::format("{:.0f} dB", db)), 2, y + 2, 100, 20, juce::Justification::topLeft,
                   true);
    }
    g.drawRect(juce::Rectangle<float>(0.f, 0.f, width, height), 1.f);

    // The grid and frame are drawn even with no response.
    if (logFrequencies.empty() || magnitudes.empty())
        return;

    const size_t n = std::min(logFrequencies.size(), magnitudes.size());
    auto curve = buildCurvePath(logFrequencies, magnitudes, width, height);
    // A result of ten points or fewer gets only the stroke, such as the two-point flat line
    // computeResponse returns for the None model.
    if (n > 10 && graphicsMode != 2)
    {
        juce::Path fill(curve.path);
        // lowestDb is at most -60 dB, so the fill closes at or below the grid's bottom edge.
        const float lowY = yOf(curve.lowestDb, height);
        fill.lineTo(xOf(logFrequencies[n - 1], width), lowY);
        fill.lineTo(xOf(logFrequencies[0], width), lowY);
        fill.closeSubPath();
        if (graphicsMode == 0)
            g.setGradientFill(juce::ColourGradient::vertical(palette.value.withAlpha(0.6f), yOf(6.f, height),
                                                             palette.value.withAlpha(0.1f), yOf(-48.f, height)));
        else
            g.setColour(palette.value.withAlpha(0.2f));
        g.fillPath(fill);
    }
    g.setColour(palette.label);
    g.strokePath(curve.path, juce::PathStrokeType(1.5f));
}
} // namespace quorvel::plenna::ui::curve_display
