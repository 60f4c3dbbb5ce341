/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/style/SettingsConsumer.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
/**
 * A section heading: centred text with a horizontal rule on each side that stops
 * 5 pixels short of it. Message thread only.
 */
struct RuledLabel : juce::Component, style::StyleConsumer, style::SettingsConsumer
{
    using Styles = styles::RuledLabel;

    RuledLabel();
    ~RuledLabel() override;

    /** UTF-8; also the title screen readers read. */
    void setText(const std::string &s);

    void paint(juce::Graphics &g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::string text;
};
} // namespace ovk::jucegui::components
