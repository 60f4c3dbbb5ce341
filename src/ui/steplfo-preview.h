/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include "engine/engine.h"
#include "patch/patch.h"

namespace quorvel::plenna::ui
{
/**
 * The output shape of one step LFO over one pass of its active steps, computed
 * by a private instance of the engine's LFO (never the engine's own), so the
 * step editor can overlay what the steps, step count and smoothing make. The
 * LFO's rate and the host tempo do not change the shape. Editor thread only.
 */
class StepLfoPreview
{
  public:
    StepLfoPreview();

    /**
     * The shape for LFO `lfoIndex` of `patch` in a width x height area: one
     * point per control block, 16 steps spanning the whole width (fewer steps
     * end early), +1 at the top and -1 at the bottom.
     */
    juce::Path shape(const Patch &patch, int lfoIndex, float width, float height);

    /** Control blocks per step at the preview's fixed rate: 48000 / (8 x 2^7). */
    static constexpr float blocksPerStep = 46.875f;

  private:
    Engine::StepLFO lfo;
    Engine::StepLFO::Storage storage;
    ovk::basic_blocks::modulators::Transport transport;
};

/** The step (0 to 15) under x in a step editor `width` wide; outside positions clamp; 0 without width. */
int stepUnder(float x, float width);
/** The step value at y in a step editor `height` high: 1 at the top, -1 at the bottom; 0 without height. */
float stepValueAt(float y, float height);
} // namespace quorvel::plenna::ui
