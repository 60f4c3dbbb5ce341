/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <string>
#include <unordered_map>

#include "ovk/jucegui/style/StyleSheet.h"

namespace ovk::jucegui::style
{
/**
 * A sheet held in two maps, class name to property name to value. Lookups fall back
 * through the registered base classes, depth first in registration order, so a value
 * set on a derived class hides every base's.
 */
struct StyleSheetBuiltInImpl : StyleSheet
{
    bool hasColour(const Class &c, const Property &p) const override;
    juce::Colour getColour(const Class &c, const Property &p) const override;
    std::optional<juce::Colour> getColourOptional(const Class &c,
                                                  const Property &p) const override;
    void setColour(const Class &c, const Property &p, const juce::Colour &col) override;

    bool hasFont(const Class &c, const Property &p) const override;
    juce::Font getFont(const Class &c, const Property &p) const override;
    std::optional<juce::Font> getFontOptional(const Class &c, const Property &p) const override;
    void setFont(const Class &c, const Property &p, const juce::Font &f) override;

    /** Keeps each font's height; the old style flags are dropped. */
    void replaceFontsWithTypeface(const juce::Typeface::Ptr &typeface) override;
    void replaceFontsWithFamily(const juce::String &familyName) override {}

  protected:
    template <typename V>
    using ValueMap = std::unordered_map<std::string, std::unordered_map<std::string, V>>;

    ValueMap<juce::Colour> colours;
    ValueMap<juce::Font> fonts;
};
} // namespace ovk::jucegui::style
