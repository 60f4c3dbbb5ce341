/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/components/GlyphPainter.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
/**
 * A box with a title and rows of text. Its owner fills in the title and rows, calls
 * resetSizeFromData, places it and shows or hides it; it takes no input and has no
 * timer. Styled always as "tooltip", whatever custom class it is given. Message thread
 * only.
 */
struct ToolTip : juce::Component, style::StyleConsumer
{
    using Styles = styles::ToolTip;

    /** One row; its three texts share the row's rectangle (no columns). UTF-8 texts. */
    struct Row
    {
        std::optional<GlyphPainter::GlyphType> rowLeadingGlyph;
        std::string leftAlignText;
        std::string centerText;
        std::string rightAlignText;
        bool leftUsesDataFont{false};
        bool centerUsesDataFont{false};
        bool rightUsesDataFont{false};
    };

    ToolTip();
    ~ToolTip() override;

    /**
     * Sizes the component to its title and rows, keeping its position. Does nothing
     * until a sheet is reachable (its own or an ancestor's).
     */
    void resetSizeFromData();

    /** Pixels; i must index tooltipData. 0 without a reachable sheet. */
    int getRowHeight(int i);
    /** Pixels; i must index tooltipData. 0 without a reachable sheet. */
    int getRowWidth(int i);

    void paint(juce::Graphics &g) override;

    juce::Justification titleJustification{juce::Justification::topLeft};
    std::string tooltipTitle;
    std::vector<Row> tooltipData;

  private:
    struct Fonts
    {
        juce::Font title, data;
    };
    std::optional<Fonts> fonts();
    static int rowHeight(const Row &row, const Fonts &f);
    static int rowWidth(const Row &row, const Fonts &f);
};
} // namespace ovk::jucegui::components
