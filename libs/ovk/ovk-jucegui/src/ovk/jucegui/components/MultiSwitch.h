/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/components/DiscreteParamEditor.h"
#include "ovk/jucegui/style/SettingsConsumer.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
/**
 * Every value of a discrete source at once, as a stack of equal cells; a click or a drag
 * over a cell selects its value, one edit gesture per change of cell. Wheel, keys,
 * hover exit and accessibility are the discrete editor's. Message thread only.
 */
struct MultiSwitch : DiscreteParamEditor, style::StyleConsumer, style::SettingsConsumer
{
    using Styles = styles::MultiSwitch;

    enum struct Direction : int32_t
    {
        VERTICAL = 0,
        HORIZONTAL = 1
    };

    explicit MultiSwitch(Direction d = Direction::VERTICAL);
    ~MultiSwitch() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

    /** Sets the value of the cell under e (past either end: that end's cell). */
    void setValueFromMouse(const juce::MouseEvent &e);

    Direction direction;
    /** Upper bound of a cell's extent along the stack, in pixels. */
    int32_t maxCellSize{std::numeric_limits<int32_t>::max()};
    /** Text shown in a value's cell instead of the source's. */
    std::unordered_map<int, std::string> labelOverrides;

  private:
    bool sourceHidden() const { return source && source->isHidden(); }
    /** Cell extent along the stack for a total extent; at most maxCellSize. */
    float cellSize(float extent, int cells) const;
};
} // namespace ovk::jucegui::components
