/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <algorithm>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/style/SettingsConsumer.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
/**
 * Draws a menu button: a text at the left and a small downward triangle at the right.
 * T is the juce::Component deriving from this, with the members hoverActive and
 * centeredWithoutArrow (the text centred over the whole button and no triangle).
 */
template <typename T> struct MenuButtonPainter : style::StyleConsumer, style::SettingsConsumer
{
    using Styles = styles::MenuButton;

    MenuButtonPainter() : style::StyleConsumer(Styles::styleClass) {}

    /** Draws the text at half alpha. */
    bool labelDimmed{false};

    void paintMenuButton(juce::Graphics &g, const std::string &text)
    {
        auto &button = static_cast<T &>(*this);
        const bool enabled = button.isEnabled();
        const auto b = button.getLocalBounds().reduced(1).toFloat();

        auto textColour = getColour(button.hoverActive ? Styles::labelcolor_hover : Styles::labelcolor);
        auto arrowColour = getColour(button.hoverActive ? Styles::menuarrow_hover : Styles::labelcolor);
        if (!enabled || labelDimmed)
            textColour = textColour.withAlpha(0.5f);
        if (!enabled)
            arrowColour = arrowColour.withAlpha(0.5f);

        g.setColour(getColour(Styles::fill));
        g.fillRoundedRectangle(b, 1.5f);

        g.setFont(getFont(Styles::labelfont));
        g.setColour(textColour);
        const auto shown = juce::String::fromUTF8(text.c_str());
        if (button.centeredWithoutArrow)
        {
            g.drawText(shown, b, juce::Justification::centred, true);
            return;
        }
        // The text area runs under the triangle; long texts end in an ellipsis.
        g.drawText(shown, b.withTrimmedLeft(5.f), juce::Justification::centredLeft, true);

        const float cx = b.getX() + std::max(0.f, b.getWidth() - 5.f) - 3.f;
        const float cy = b.getY() + b.getHeight() / 2.f;
        juce::Path arrow;
        arrow.addTriangle(cx - 3.f, cy - 2.f, cx + 3.f, cy - 2.f, cx, cy + 2.f);
        g.setColour(arrowColour);
        g.fillPath(arrow);
    }
};
} // namespace ovk::jucegui::components
