/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/style/SettingsConsumer.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
/**
 * The toolkit's small icons. Most are single-colour SVGs compiled into the toolkit and
 * recoloured at paint time; a few are drawn in code. The component shows one glyph in
 * the label colour. Message thread only.
 */
struct GlyphPainter : juce::Component, style::StyleConsumer, style::SettingsConsumer
{
    using Styles = styles::GlyphPainter;

    enum GlyphType : int32_t
    {
        UP,
        DOWN,
        LEFT,
        RIGHT,
        ELLIPSIS_H,
        ELLIPSIS_V,
        UP_DOWN,
        LEFT_RIGHT,
        PLUS,
        MINUS,
        PLUS_MINUS,
        REVERSE,
        FORWARD_BACKWARD,
        PAN,
        VOLUME,
        TUNING,
        METRONOME,
        KEYBOARD,
        ARROW_LTOR,
        ADD_MOD,
        MUL_MOD,
        STEP_COUNT,
        POWER_LIGHT,
        POWER_LIGHT_OFF,
        ROUTING_PRE_FX,
        ROUTING_PRE_FADER,
        ROUTING_POST_FADER,
        FOLDER,
        FILE_MUSIC,
        FAVORITE,
        SAVE,
        SEARCH,
        SETTINGS,
        CLOSE,
        EDIT,
        SHOW_INFO,
        LINK,
        LOCK,
        PIN,
        UNPIN,
        POWER,
        MEMORY,
        MIDI,
        SPEAKER,
        PORTAMENTO,
        CURVE,
        POLYPHONY,
        DICE,
        FREEZE,
        NOTE_PRIORITY,
        MONO,
        STEREO,
        HAMBURGER,
        BRINTEL_LOGO,
        VASPEN_LOGO
    };
    static constexpr int glyphCount{VASPEN_LOGO + 1};

    /** The colour every glyph file is drawn in; paintGlyph replaces it by the caller's. */
    static constexpr uint32_t svgColour{0xFFAFAFAF};

    explicit GlyphPainter(GlyphType g);
    ~GlyphPainter() override;

    GlyphType glyph;

    void paint(juce::Graphics &g) override;

    /**
     * Draws type into r in colour c (its alpha included). SVG glyphs scale uniformly to
     * the rectangle's shorter side and sit at its top-left corner. Values outside the
     * enumeration draw a small red and black target, so a wrong number shows on screen.
     */
    static void paintGlyph(juce::Graphics &g, const juce::Rectangle<int> &r, GlyphType type,
                           const juce::Colour &c);

    /**
     * Draws the embedded file at path ("res/glyphs/<file>") scaled from its view size
     * into r, with colourToReplace (ARGB) replaced by c. A view size below 1 takes the
     * drawing's own size. A missing file fills r red, an unreadable one orchid.
     */
    static void paintFromSvg(juce::Graphics &g, const juce::Rectangle<int> &r,
                             const std::string &path, int colourToReplace, int viewWidth,
                             int viewHeight, const juce::Colour &c);

    static void paintPowerLight(juce::Graphics &g, const juce::Rectangle<int> &r, bool on);
    static void paintDice(juce::Graphics &g, const juce::Rectangle<int> &r);
    static void paintMonoGlyph(juce::Graphics &g, const juce::Rectangle<int> &r);
    static void paintStereoGlyph(juce::Graphics &g, const juce::Rectangle<int> &r);
};
} // namespace ovk::jucegui::components
