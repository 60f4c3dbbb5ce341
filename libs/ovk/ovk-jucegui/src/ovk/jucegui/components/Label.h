/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/style/SettingsConsumer.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
/**
 * A static text (one line, or a wrapped block) in the label colour and font. Clicks
 * pass through it to whatever lies beneath. Message thread only.
 */
struct Label : juce::Component, style::StyleConsumer, style::SettingsConsumer
{
    using Styles = styles::Label;

    Label();
    ~Label() override;

    /** UTF-8; also the title screen readers read. */
    void setText(const std::string &s);

    void paint(juce::Graphics &g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::Justification justification{juce::Justification::centred};
    /** Pixels; the sheet's label font is used at this height when above 0. */
    int32_t fontHeight{-1};
    bool isMultiline{false};
    std::string text;
};
} // namespace ovk::jucegui::components
