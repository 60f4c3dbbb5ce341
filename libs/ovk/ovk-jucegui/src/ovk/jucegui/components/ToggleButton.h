/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/components/DiscreteParamEditor.h"
#include "ovk/jucegui/components/GlyphPainter.h"
#include "ovk/jucegui/style/SettingsConsumer.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
/**
 * Edits a two-state discrete source (0 off, anything else on): a click flips it. The
 * draw mode picks one of six looks. Hover, wheel and accessibility are the discrete
 * editor's. Message thread only.
 */
struct ToggleButton : DiscreteParamEditor, style::StyleConsumer, style::SettingsConsumer
{
    using Styles = styles::ToggleButton;

    enum struct DrawMode : int32_t
    {
        /** Button background (the on look when on) and the label. */
        LABELED = 0,
        /** Plain button background and the source's value text. */
        VALUE_TEXT = 1,
        /** A small filled square: the panel header's power switch. */
        SQUARE_LIGHT = 2,
        /** The glyph alone. */
        GLYPH = 3,
        /** Button background and the glyph over it. */
        GLYPH_ON_BUTTON = 4,
        /** glyph when on, offGlyph when off. */
        TWO_GLYPHS = 5
    };

    ToggleButton();
    ~ToggleButton() override;

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    bool keyPressed(const juce::KeyPress &key) override;
    juce::AccessibilityRole getAccessibleRole() const override;

    void setDrawMode(DrawMode m);
    /** Also switches a non-glyph mode to GLYPH. */
    void setGlyph(GlyphPainter::GlyphType g);

    DrawMode drawMode{DrawMode::LABELED};
    /** The glyph of the glyph modes (the on glyph of TWO_GLYPHS). */
    GlyphPainter::GlyphType glyph{GlyphPainter::POWER_LIGHT};
    GlyphPainter::GlyphType offGlyph{GlyphPainter::POWER_LIGHT_OFF};
    /** The plain background's pressed look; set by owners, not by the toggle. */
    bool isPressed{false};
    /** The text of LABELED. */
    std::string label;

  private:
    bool isOn() const { return source && source->getValue() != 0; }
    void paintGlyphIn(juce::Graphics &g, bool on);
    void paintSquareLight(juce::Graphics &g, bool on);

    /** A press began a gesture that its release must end, whatever happens in between. */
    bool gestureOpen{false};
};
} // namespace ovk::jucegui::components
