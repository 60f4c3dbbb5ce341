/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/RuledLabel.h"

#include <cmath>

#include "ovk/jucegui/style/Fonts.h"

namespace ovk::jucegui::components
{
RuledLabel::RuledLabel() : style::StyleConsumer(Styles::styleClass) { setAccessible(true); }

RuledLabel::~RuledLabel() = default;

void RuledLabel::setText(const std::string &s)
{
    text = s;
    setTitle(juce::String::fromUTF8(s.c_str()));
    repaint();
}

void RuledLabel::paint(juce::Graphics &g)
{
    auto colour = getColour(Styles::labelcolor);
    if (!isEnabled())
        colour = colour.withAlpha(0.5f);
    const auto font = getFont(Styles::labelfont);
    const auto t = juce::String::fromUTF8(text.c_str());
    g.setColour(colour);
    g.setFont(font);
    g.drawText(t, getLocalBounds(), juce::Justification::centred, true);

    // A text wider than the component leaves no room: the rules' ends pass each other
    // and nothing is drawn.
    const int w = getWidth(), h = getHeight();
    const int textWidth = int(std::ceil(style::stringWidth(font, t)));
    g.setColour(getColour(Styles::brightoutline));
    g.drawHorizontalLine(h / 2, 0.f, float((w - textWidth) / 2 - 5));
    g.drawHorizontalLine(h / 2, float((textWidth + w) / 2 + 5), float(w));
}

std::unique_ptr<juce::AccessibilityHandler> RuledLabel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::label);
}
} // namespace ovk::jucegui::components
