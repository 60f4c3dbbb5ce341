/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/steplfo-preview.h"

namespace quorvel::plenna::ui
{
struct StepLFOPanel;

/**
 * The sixteen steps of one step LFO as bars, drawn with the mouse (each step
 * touched in a stroke is one host gesture), with the playing step, the LFO's
 * output dot and the shape its steps, count and smoothing make. Colours and
 * font come from the owning panel's style sheet. Editor thread only.
 */
struct StepEditor : juce::Component
{
    explicit StepEditor(StepLFOPanel &panel);
    ~StepEditor() override;

    /** Recomputes the cached shape when it has been invalidated. */
    void rebuildLfoPath();
    /** Applies a pointer position to the step under it; a double click sets 0. */
    void adjustValue(juce::Point<float> position, bool isEnd, bool isDoubleClick);
    /** The menu of one step (0 to 15). */
    void showPopup(int step);
    /** Its items do nothing once the step editor is gone. */
    juce::PopupMenu stepMenu(int step);

    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;

    /** False makes the next paint recompute the shape; set by the panel's step, Steps and Smooth edits. */
    bool pathValid{false};
    /** The step whose gesture is open during a mouse edit; -1 for none. */
    int32_t lastEditedStep{-1};
    /** The step whose value is shown; -1 for none. */
    int32_t hoverStep{-1};

  private:
    juce::Path path;
    StepLfoPreview preview;
    StepLFOPanel &panel;
};
} // namespace quorvel::plenna::ui
