/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovk::jucegui::gallery
{
/** What a control needs kept alive while it is shown (its value sources). */
using KeepAlive = std::vector<std::shared_ptr<void>>;

/** One row of the gallery: a control shown at rest, hovered and disabled. */
struct Entry
{
    std::string name;
    int width, height;
    std::function<std::unique_ptr<juce::Component>(KeepAlive &)> make;
    /** Where the pointer rests in the hovered column, as fractions of the size. */
    juce::Point<float> hoverAt{0.5f, 0.5f};
};

/** Every toolkit control, each in a typical set-up. */
std::vector<Entry> controlEntries();
} // namespace ovk::jucegui::gallery
