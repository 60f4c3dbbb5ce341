/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plugin-editor.h"

namespace quorvel::plenna::ui
{
PluginEditor::PluginEditor(Engine::AudioToUIRing &, Engine::MainToAudioRing &, const clap_host_t *)
{
    setSize(960, 693);
}

void PluginEditor::setZoomFactor(float zoom)
{
    zoomFactor = zoom;
    setTransform(juce::AffineTransform::scale(zoom));
    onZoomChanged(zoom);
}

void PluginEditor::paint(juce::Graphics &g)
{
    g.fillAll(juce::Colour(0xff2b3440));
    g.setColour(juce::Colour(0xffe8a33d));
    g.drawRect(getLocalBounds(), 4);
    g.setFont(48.0f);
    g.drawText("Plenna", getLocalBounds(), juce::Justification::centred);
}
} // namespace quorvel::plenna::ui
