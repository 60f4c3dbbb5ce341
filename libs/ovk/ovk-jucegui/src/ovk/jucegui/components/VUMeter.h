/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/style/SettingsConsumer.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
/**
 * Two channel levels as bars on a cube-root scale: a gradient up to the mark where full
 * scale lands, the overload colour beyond it. No timer: the owner sets the levels and
 * repaints. Message thread only.
 */
struct VUMeter : juce::Component, style::StyleConsumer, style::SettingsConsumer
{
    using Styles = styles::VUMeter;

    enum Direction : int32_t
    {
        /** Two side-by-side columns rising from the bottom. */
        VERTICAL = 0,
        /** Two stacked rows growing to the right (any value but VERTICAL). */
        HORIZONTAL = 1
    };

    /** Where full scale (level 1.0) lands along a bar, as a fraction of its length. */
    static constexpr double overloadMark{0.7937};

    explicit VUMeter(Direction d);
    ~VUMeter() override;

    /**
     * The fraction of the bar a level fills, 0 to 1: the cube root of half the level,
     * so 1.0 lands just past the mark and 2.0 fills the bar. NaN and -inf read as
     * silence, +inf as the full bar.
     */
    static float barFraction(float level);

    void paint(juce::Graphics &g) override;

    Direction direction;
    /** Linear amplitude, 1.0 = full scale. */
    float levelL{0.f};
    float levelR{0.f};

  private:
    void paintHorizontal(juce::Graphics &g, float markAt);
    void paintVertical(juce::Graphics &g, float markAt);
};
} // namespace ovk::jucegui::components
