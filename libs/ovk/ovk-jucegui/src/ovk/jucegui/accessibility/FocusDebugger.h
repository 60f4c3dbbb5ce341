/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovk::jucegui::accessibility
{
/**
 * A development aid: while enabled, outlines the focused component over the host and
 * writes a line naming it and its traversal id to standard output.
 */
struct FocusDebugger : juce::FocusChangeListener
{
    explicit FocusDebugger(juce::Component &host);
    ~FocusDebugger() override;

    void setDoFocusDebug(bool b) { enabled = b; }
    void globalFocusChanged(juce::Component *focusedComponent) override;

    struct DbgComponent : juce::Component
    {
        void paint(juce::Graphics &g) override;
    };

    juce::Component &host;
    bool enabled{false};
    std::unique_ptr<DbgComponent> overlay;
};
} // namespace ovk::jucegui::accessibility
