/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/components/ContinuousParamEditor.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
/**
 * The rotary control: a 288-degree gutter, a value arc from a chosen origin, a handle
 * while hovered, an optional shaded body with a pointer, an optional modulation marker
 * and the label below. The drawing fills the square of the component's width at its
 * top; the height decides the room left for the label. All interaction comes from
 * ContinuousParamEditor.
 */
struct Knob : ContinuousParamEditor, style::StyleConsumer
{
    using Styles = styles::Knob;

    enum ArcOrigin
    {
        /** The middle of the range for a bipolar source, else the minimum. */
        ARC_AUTO = 0,
        ARC_FROM_MIN = 1,
        ARC_FROM_MAX = 2,
        ARC_FROM_DEFAULT = 3
    };

    Knob();
    ~Knob() override;

    void paint(juce::Graphics &g) override;

    ArcOrigin arcOrigin{ARC_AUTO};
    bool showLabel{true};
};
} // namespace ovk::jucegui::components
