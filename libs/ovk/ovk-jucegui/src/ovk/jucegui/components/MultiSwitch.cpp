/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/MultiSwitch.h"

#include <algorithm>
#include <cmath>

namespace ovk::jucegui::components
{
MultiSwitch::MultiSwitch(Direction d) : style::StyleConsumer(Styles::styleClass), direction(d) {}

MultiSwitch::~MultiSwitch() = default;

// Capped at maxCellSize: a 100 px extent with 3 cells gives 33.3, or 20 when maxCellSize is 20.
float MultiSwitch::cellSize(float extent, int cells) const
{
    return std::min(float(maxCellSize), extent / float(cells));
}

void MultiSwitch::setValueFromMouse(const juce::MouseEvent &e)
{
    // Inclusive range: min 0 and max 3 give 4 cells.
    const int cells = source->getMax() - source->getMin() + 1;
    if (cells < 1)
        return;
    const bool vertical = direction == Direction::VERTICAL;
    // The full width or height is used here, while paint measures the 1 px inset bounds, so the
    // cells found here can sit up to a pixel off the painted ones.
    const float cell = cellSize(float(vertical ? getHeight() : getWidth()), cells);
    // An empty switch (or a non-positive maxCellSize) has no cell to point at.
    if (!(cell > 0.f))
        return;

    // The whole component is divided, not the inset area the cells are painted in;
    // clamped while still a float so a drag far outside stays on the end cells.
    const float k = std::trunc(float(vertical ? e.y : e.x) / cell);
    const int v = source->getMin() + static_cast<int>(std::clamp(k, 0.f, float(cells - 1)));
    // Edits are sent only when the cell changes, so a drag inside one cell sends nothing.
    if (v != source->getValue())
        setValueAsEdit(v);
}

void MultiSwitch::mouseDown(const juce::MouseEvent &e)
{
    if (sourceHidden() || !isEnabled())
        return;
    // Cleared on each press and set by a right press, so the drag that follows a popup leaves the
    // value alone.
    pressOpenedPopup = false;
    if (e.mods.isRightButtonDown())
    {
        pressOpenedPopup = true;
        runPopupMenu(e.mods);
    }
    else if (source)
    {
        setValueFromMouse(e);
    }
}

void MultiSwitch::mouseDrag(const juce::MouseEvent &e)
{
    if (sourceHidden())
        return;
    // Hover follows the drag too, so the hover highlight tracks the pointer while a button is
    // held.
    hoverPosition = {float(e.x), float(e.y)};
    if (!pressOpenedPopup && acceptsEdits())
        setValueFromMouse(e);
    repaint();
}

void MultiSwitch::mouseUp(const juce::MouseEvent &)
{
    if (sourceHidden())
        return;
    repaint();
}

void MultiSwitch::mouseMove(const juce::MouseEvent &e)
{
    if (sourceHidden())
        return;
    restartIdleOnMouseMove(e.x, e.y);
    hoverPosition = {float(e.x), float(e.y)};
    repaint();
}

void MultiSwitch::paint(juce::Graphics &g)
{
    // A null source or a range of one value or less fills the component red; a hidden source draws
    // nothing.
    if (!source || source->getMin() >= source->getMax())
    {
        g.fillAll(juce::Colours::red);
        return;
    }
    if (source->isHidden())
        return;

    const bool enabled = isEnabled();
    const auto b = getLocalBounds().reduced(1).toFloat();
    const int cells = source->getMax() - source->getMin() + 1;
    const bool vertical = direction == Direction::VERTICAL;
    const float cell = cellSize(vertical ? b.getHeight() : b.getWidth(), cells);
    // When cells are capped, the background and outline cover only the cells, from the start of
    // the inset bounds, not the whole component.
    const auto area = vertical ? b.withHeight(cells * cell) : b.withWidth(cells * cell);

    g.setColour(getColour(Styles::background));
    g.fillRoundedRectangle(area, 3.f);

    // Only the hover coordinate along the cell axis matters; the other is fixed at the middle.
    const juce::Point<float> probe =
        vertical ? juce::Point<float>(float(getWidth() / 2), hoverPosition.y)
                 : juce::Point<float>(hoverPosition.x, float(getHeight() / 2));
    // An index from 0, compared with the loop index i rather than with values.
    const int selected = source->getValue() - source->getMin();
    const auto font = getFont(Styles::labelfont);

    for (int i = 0; i < cells; ++i)
    {
        const int value = source->getMin() + i;
        const auto r = vertical ? juce::Rectangle<float>(b.getX(), b.getY() + i * cell, b.getWidth(), cell)
                                : juce::Rectangle<float>(b.getX() + i * cell, b.getY(), cell, b.getHeight());

        juce::Colour text;
        // Selected wins over hover, and hover is shown only when enabled.
        if (i == selected)
        {
            const float alpha = enabled ? 1.f : 0.5f;
            g.setColour(getColour(Styles::valuebg).withAlpha(alpha));
            g.fillRoundedRectangle(r, 3.f);
            text = getColour(Styles::value).withAlpha(alpha);
        }
        else if (hoverActive && enabled && r.contains(probe))
        {
            g.setColour(getColour(Styles::unselected_hover));
            g.fillRoundedRectangle(r, 3.f);
            text = getColour(Styles::labelcolor_hover);
        }
        else
        {
            text = getColour(Styles::labelcolor).withAlpha(enabled ? 1.f : 0.5f);
        }

        // Overrides are keyed by value, not by index, so min -1 with an override at 0 replaces the
        // second cell's text.
        auto over = labelOverrides.find(value);
        const auto label = over != labelOverrides.end() ? over->second
                                                        : source->getValueAsStringFor(value);
        g.setFont(font);
        g.setColour(text);
        g.drawText(juce::String::fromUTF8(label.c_str()), r, juce::Justification::centred, true);
    }

    // Stroked after the cells so it stays visible over the filled selection.
    g.setColour(getColour(Styles::outline));
    g.drawRoundedRectangle(area, 2.f, 1.f);
}
} // namespace ovk::jucegui::components
