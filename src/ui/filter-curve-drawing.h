/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cmath>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace quorvel::plenna::ui::curve_display
{
/** The curve spans 6 Hz to 20 kHz across and +24 dB to -60 dB down. */
inline constexpr float invLogSpan = 0.28385878f;  // 1 / log10(20000 / 6)
inline constexpr float negLogLow = -0.77815127f;  // -log10(6)
inline constexpr float topDb = 24.f;
inline constexpr float bottomDb = -60.f;
inline constexpr float invDbSpan = 0.011904762f;  // 1 / 84
inline constexpr float topFraction = 0.2857143f;   // 24 / 84

/** x of log10(Hz) L in a curve W wide. */
inline float xOf(float logFrequency, float width) { return (logFrequency + negLogLow) * invLogSpan * width; }
/** y of a level in dB in a curve H high. */
inline float yOf(float db, float height) { return (topFraction - db * invDbSpan) * height; }
/** The cutoff (semitones relative to 440 Hz) at fraction u (0 to 1) of the width. */
inline float cutoffAt(float u) { return 12.f * std::log2(std::pow(10.f, u / invLogSpan - negLogLow) / 440.f); }
/** x of a cutoff in semitones relative to 440 Hz. */
inline float xOfCutoff(float cutoff, float width)
{
    return xOf(std::log10(440.f * std::pow(2.f, cutoff / 12.f)), width);
}

/** The colours the curve is drawn in, taken from the owning panel's style sheet. */
struct Palette
{
    juce::Colour gutter;   // "value_gutter" / "gutter"
    juce::Colour outline;  // "outlined" / "outline"
    juce::Colour value;    // "value_bearing" / "value"
    juce::Colour label;    // "baselabel" / "labelcolor"
};

/**
 * Draws the grid, labels and the response (logFrequencies, magnitudes as the
 * worker publishes them) into a curve of width x height logical pixels.
 * graphicsMode: 0 Full (gradient fill), 1 Reduced (plain fill), 2 Minimal (no fill).
 */
void drawResponse(juce::Graphics &g, float width, float height, const Palette &palette,
                  const std::vector<float> &logFrequencies, const std::vector<float> &magnitudes, int graphicsMode,
                  const juce::Font &labelFont);

/** The curve through the points, dropping those within half a pixel of the last one kept. */
struct CurvePath
{
    juce::Path path;
    /** The lowest level drawn, at most the bottom of the range; the fill closes at it. */
    float lowestDb{bottomDb};
};
CurvePath buildCurvePath(const std::vector<float> &logFrequencies, const std::vector<float> &magnitudes,
                         float width, float height);
} // namespace quorvel::plenna::ui::curve_display
