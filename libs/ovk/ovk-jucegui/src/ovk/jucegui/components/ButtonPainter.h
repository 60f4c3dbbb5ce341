/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Button backgrounds shared by the toolkit's buttons. T is a juce::Component and a
// StyleConsumer whose Styles reach the push-button and value-bearing properties, with
// the members hoverActive and isPressed.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovk::jucegui::components
{
/** The plain background: a fill with a soft shade at the bottom and a highlight on top. */
template <typename T> void paintButtonBG(T &button, juce::Graphics &g)
{
    using S = typename T::Styles;
    auto c = button.getColour(S::fill);
    if (button.isEnabled())
    {
        if (button.isPressed)
            c = button.getColour(S::fill_pressed);
        else if (button.hoverActive)
            c = button.getColour(S::fill_hover);
    }

    const auto r = button.getLocalBounds().reduced(1).toFloat();
    const auto h = float(button.getHeight());
    g.setColour(c);
    g.fillRoundedRectangle(r, 1.f);

    g.setGradientFill(juce::ColourGradient(c.withAlpha(0.f), 0.f, 0.6f * h,
                                           button.isPressed ? c.brighter(0.1f) : c.darker(0.3f),
                                           0.f, h, false));
    g.fillRoundedRectangle(r, 1.f);
    g.setGradientFill(juce::ColourGradient(button.isPressed ? c.darker(0.2f) : c.brighter(0.1f),
                                           0.f, 0.f, c.withAlpha(0.f), 0.f, 0.1f * h, false));
    g.fillRoundedRectangle(r, 1.f);

    g.setColour(button.getColour(S::outline));
    g.drawRoundedRectangle(r, 1.f, 1.f);
}

/** The background of a button that is on: a flat fill outlined in the value colour. */
template <typename T> void paintButtonOnValueBG(T &button, juce::Graphics &g)
{
    using S = typename T::Styles;
    const auto r = button.getLocalBounds().reduced(1).toFloat();
    g.setColour(button.getColour(button.hoverActive ? S::fill_hover : S::fill));
    g.fillRoundedRectangle(r, 1.f);
    g.setColour(button.getColour(S::value).withAlpha(button.isEnabled() ? 1.f : 0.5f));
    g.drawRoundedRectangle(r, 1.f, 1.f);
}
} // namespace ovk::jucegui::components
