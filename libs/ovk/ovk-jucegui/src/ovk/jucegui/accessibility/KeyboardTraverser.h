/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovk::jucegui::accessibility
{
/**
 * Moves Tab and Shift+Tab focus in the order of the components' full traversal ids
 * (the sum of the traversal ids up their parents) rather than JUCE's screen order,
 * wrapping at the ends. Components without an id are left out, unless they carry
 * IssueIDIfMissingMarker, which gets them one on first use. Message thread only.
 */
struct KeyboardTraverser : juce::KeyboardFocusTraverser
{
    enum Mode
    {
        START = 0,
        PRIOR = 1,
        NEXT = 2,
        END = 3
    };

    /** Derive a control from this to have a traversal id issued when it has none. */
    struct IssueIDIfMissingMarker
    {
        virtual ~IssueIDIfMissingMarker() = default;
    };

    juce::Component *getDefaultComponent(juce::Component *parentComponent) override;
    juce::Component *getNextComponent(juce::Component *current) override;
    juce::Component *getPreviousComponent(juce::Component *current) override;

    /**
     * The full traversal id of c, 0 meaning not in the traversal. Issues a missing id
     * to a marked component (3, or one above its siblings' largest) and caches the full
     * id on first computation: later id changes do not move it.
     */
    static int32_t traversalId(juce::Component *c);

    /** The neighbour of c in its focus container for the mode, or null. */
    static juce::Component *findNeighborByIndex(juce::Component *c, Mode mode);
};
} // namespace ovk::jucegui::accessibility
