/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// The one place that knows how fonts are made and measured on each JUCE major version:
// JUCE 8 makes fonts from FontOptions and measures laid-out glyphs; JUCE 7 has
// neither, and its legacy metrics differ slightly, so callers never hard-code sizes.

#include <juce_graphics/juce_graphics.h>

namespace ovk::jucegui::style
{
/** Default typeface; styleFlags as juce::Font::FontStyleFlags (italic is 2 on 7 and 8). */
inline juce::Font fontOfHeight(float height, int styleFlags = juce::Font::plain)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions(height, styleFlags));
#else
    return juce::Font(height, styleFlags);
#endif
}

inline juce::Font fontOfTypefaceName(const juce::String &typefaceName,
                                     const juce::String &typefaceStyle, float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions(typefaceName, typefaceStyle, height));
#else
    return juce::Font(typefaceName, typefaceStyle, height);
#endif
}

/** A font of the given typeface at a height; no style flags. */
inline juce::Font fontOfTypeface(const juce::Typeface::Ptr &typeface, float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions(typeface).withHeight(height));
#else
    juce::Font f(typeface);
    f.setHeight(height);
    return f;
#endif
}

/** Width of text laid out on one line, in pixels (fractional). */
inline float stringWidth(const juce::Font &font, const juce::String &text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth(font, text);
#else
    return font.getStringWidthFloat(text);
#endif
}
} // namespace ovk::jucegui::style
