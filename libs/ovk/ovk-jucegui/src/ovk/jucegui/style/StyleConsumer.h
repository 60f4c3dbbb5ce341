/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/style/StyleSheet.h"

namespace ovk::jucegui::style
{
/**
 * The style side of a component (mix into a juce::Component). It holds a style class
 * and a shared sheet; a consumer without a sheet adopts the nearest styled ancestor's
 * at its first lookup, so components built before any sheet exists pick one up when
 * they first paint. Message thread only.
 */
struct StyleConsumer
{
    explicit StyleConsumer(const StyleSheet::Class &styleClass) : styleClass(styleClass) {}
    virtual ~StyleConsumer() = default;

    StyleConsumer(const StyleConsumer &) = delete;
    StyleConsumer &operator=(const StyleConsumer &) = delete;

    /** Called after the sheet is replaced by setStyle or adopted from an ancestor. */
    virtual void onStyleChanged() {}

    /** The held sheet, adopted from an ancestor when there is none; may be empty. */
    std::shared_ptr<StyleSheet> style();

    /** Stores the sheet and pushes it to every styled component below, parents first. */
    void setStyle(const std::shared_ptr<StyleSheet> &sheet);

    /** Looks up this class instead of the style class; an empty name means none. */
    void setCustomClass(const StyleSheet::Class &c);

    /** Opaque red when there is no sheet anywhere above. */
    juce::Colour getColour(const StyleSheet::Property &p);
    /** A 1-point font when there is no sheet anywhere above. */
    juce::Font getFont(const StyleSheet::Property &p);

    /** Runs onStyleChanged here and on the direct styled children only. */
    void notifyOnStyleChanged();

  private:
    const StyleSheet::Class &lookupClass() const;

    StyleSheet::Class customClass{};
    std::shared_ptr<StyleSheet> stylep;
    const StyleSheet::Class &styleClass;
};
} // namespace ovk::jucegui::style
