/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovk::jucegui::style
{
/**
 * Hands the nearest components below c that are a Consumer to f, in child order;
 * components that are not are descended into, so unstyled containers do not cut a
 * sheet or settings push short.
 */
template <typename Consumer, typename F> void forNearestConsumersBelow(juce::Component &c, F &&f)
{
    for (auto *child : c.getChildren())
    {
        if (auto *consumer = dynamic_cast<Consumer *>(child))
            f(*consumer);
        else
            forNearestConsumersBelow<Consumer>(*child, f);
    }
}
} // namespace ovk::jucegui::style
