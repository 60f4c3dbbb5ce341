/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <functional>

#include <clap/host.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/engine.h"

namespace quorvel::plenna::ui
{
/** The editor window: 960 x 693 logical pixels, drawn at `zoomFactor`. Main thread. */
class PluginEditor : public juce::Component
{
  public:
    PluginEditor(Engine::AudioToUIRing &audioToUi, Engine::MainToAudioRing &mainToAudio, const clap_host_t *host);

    /** Applies the zoom as the editor's transform and reports it through `onZoomChanged`. */
    void setZoomFactor(float zoom);
    void paint(juce::Graphics &g) override;

    float zoomFactor{1.0f};
    std::function<void(float)> onZoomChanged{[](float) {}};
};
} // namespace quorvel::plenna::ui
