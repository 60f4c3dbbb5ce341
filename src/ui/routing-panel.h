/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <memory>

#include "ovk/jucegui/components/JogUpDownButton.h"
#include "ovk/jucegui/components/Knob.h"
#include "ovk/jucegui/components/Label.h"
#include "ovk/jucegui/components/MultiSwitch.h"
#include "ovk/jucegui/components/NamedPanel.h"
#include "ovk/jucegui/components/ToggleButton.h"

namespace quorvel::plenna::ui
{
struct PluginEditor;
struct PatchContinuous;
struct PatchDiscrete;

/**
 * The "Main" column: routing mode, oversampling, retrigger, pre and post gain,
 * filter blend (the serial or the parallel one, by the mode), mix, feedback and
 * noise with their power switches. Editor thread only.
 */
struct RoutingPanel : ovk::jucegui::components::NamedPanel
{
    explicit RoutingPanel(PluginEditor &editor);
    ~RoutingPanel() override;

    void resized() override;
    /** Feedback and Noise knobs follow their power switches; the mode picks the blend knob shown. */
    void enableFB();
    /** Random values for every routing parameter but Oversample, as user edits. */
    void randomize();

    PluginEditor &editor;

    std::unique_ptr<PatchDiscrete> modeBinding;
    std::unique_ptr<ovk::jucegui::components::MultiSwitch> modeSwitch;
    std::unique_ptr<ovk::jucegui::components::Label> retriggerLabel;
    std::unique_ptr<PatchDiscrete> retriggerBinding;
    std::unique_ptr<ovk::jucegui::components::JogUpDownButton> retriggerJog;

    std::unique_ptr<PatchContinuous> feedbackBinding, preGainBinding, postGainBinding, mixBinding, noiseBinding,
        blendSerialBinding, blendParallelBinding;
    std::unique_ptr<ovk::jucegui::components::Knob> feedbackKnob, preGainKnob, postGainKnob, mixKnob, noiseKnob,
        blendSerialKnob, blendParallelKnob;

    std::unique_ptr<PatchDiscrete> feedbackPowerBinding, noisePowerBinding, oversampleBinding;
    std::unique_ptr<ovk::jucegui::components::ToggleButton> feedbackPowerToggle, noisePowerToggle,
        oversampleToggle;
};
} // namespace quorvel::plenna::ui
