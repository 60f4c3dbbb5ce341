/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/Label.h"

namespace ovk::jucegui::components
{
Label::Label() : style::StyleConsumer(Styles::styleClass)
{
    setAccessible(true);
    // Neither this component nor its children take clicks, so presses reach whatever lies beneath.
    setInterceptsMouseClicks(false, false);
}

Label::~Label() = default;

void Label::setText(const std::string &s)
{
    text = s;
    // The title follows the text so screen readers read what is shown.
    setTitle(juce::String::fromUTF8(s.c_str()));
    repaint();
}

void Label::paint(juce::Graphics &g)
{
    auto colour = getColour(Styles::labelcolor);
    if (!isEnabled())
        colour = colour.withAlpha(0.5f);
    auto font = getFont(Styles::labelfont);
    // At the default -1 the sheet font keeps its own height.
    if (fontHeight > 0)
        font = font.withHeight(float(fontHeight));

    g.setColour(colour);
    g.setFont(font);
    const auto t = juce::String::fromUTF8(text.c_str());
    // Multiline places the first baseline one font height down and wraps at the width; single line
    // truncates with an ellipsis.
    if (isMultiline)
        g.drawMultiLineText(t, 0, int(font.getHeight()), getWidth(), justification, 0.f);
    else
        g.drawText(t, getLocalBounds(), justification, true);
}

std::unique_ptr<juce::AccessibilityHandler> Label::createAccessibilityHandler()
{
    // The plain label role: the handler exposes no value or actions.
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::label);
}
} // namespace ovk::jucegui::components
