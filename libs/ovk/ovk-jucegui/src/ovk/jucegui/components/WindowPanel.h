/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/style/SettingsConsumer.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
/**
 * The top-level styled panel of a window: paints the background gradient and, as a
 * keyboard focus container, makes Tab traversal inside it follow the toolkit's ids.
 */
struct WindowPanel : juce::Component, style::StyleConsumer, style::SettingsConsumer
{
    using Styles = styles::WindowPanel;

    WindowPanel();

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint(juce::Graphics &g) override;

    /** Off: JUCE's own screen-order traverser. */
    bool useKeyboardTraverser{true};
};
} // namespace ovk::jucegui::components
