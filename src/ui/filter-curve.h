/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/filter-curve-worker.h"

namespace quorvel::plenna::ui
{
struct FilterPanel;

/**
 * The magnitude response of one filter panel's filter, drawn on a log-frequency
 * grid (6 Hz to 20 kHz, +24 to -60 dB). Dragging sets cutoff (across) and
 * resonance (down), while the filter is active (the curve is enabled); the right
 * button opens the filter's menu.
 *
 * The plotting runs on this curve's own worker thread (CurveWorker); everything
 * else, including the polling in `pollResult`, runs on the editor thread. The
 * drawing is cached in an image at device resolution and redrawn only for a new
 * result or a new size or scale.
 */
struct FilterCurve : juce::Component
{
    explicit FilterCurve(FilterPanel &panel);
    ~FilterCurve() override;

    /** Hands the filter's current setting from the editor's patch copy to the worker. */
    void requestUpdate();
    /**
     * The editor's 16 ms tick: every tick in Full graphics, every fourth otherwise,
     * looks for a new result and repaints when there is one.
     */
    void pollResult(int graphicsMode);
    /** Whether the curve shows, or paints next, the response to the newest setting handed to the worker. */
    bool showsNewest() const;

    void paint(juce::Graphics &g) override;
    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void showPopup();
    /** Reset, randomize or swap; the items do nothing once the curve is gone. */
    juce::PopupMenu popupMenu();

    /** The worker's results seen by the editor thread so far. */
    uint32_t lastSeenResultSerial{0};
    bool hovered{false};
    int32_t idleCountdown{0};
    /** The cached image must be drawn again. */
    bool curveDirty{true};
    /** A left press began the two knobs' gestures, which its release ends. */
    bool dragging{false};

  private:
    void setFromPosition(juce::Point<float> p);
    void drawCrosshairs(juce::Graphics &g);

    FilterPanel &panel;
    juce::Image image;
    CurveWorker worker;
};
} // namespace quorvel::plenna::ui
