/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "ovk/jucegui/components/JogUpDownButton.h"
#include "ovk/jucegui/components/Knob.h"
#include "ovk/jucegui/components/NamedPanel.h"
#include "ovk/jucegui/components/RuledLabel.h"

#include "patch/patch.h"

namespace quorvel::plenna::ui
{
struct PluginEditor;
struct PatchContinuous;
struct PatchDiscrete;
struct StepEditor;

/**
 * One step LFO: its step editor, step count, rate (snapped to note lengths) and
 * smoothing, and its fourteen modulation depths ("routes") under three headings.
 * Shows the playhead the engine reports. Editor thread only.
 */
struct StepLFOPanel : ovk::jucegui::components::NamedPanel
{
    static constexpr int numRoutes{14};

    StepLFOPanel(PluginEditor &editor, int index);
    ~StepLFOPanel() override;

    void resized() override;

    /** Route enablement from the filters' models and the routing switches; the shape is recomputed. */
    void onModelChanged();
    /** Playhead from the engine's LFO_STATE reports. */
    void setCurrentStep(int step);
    void setCurrentPhase(float phase);
    void setCurrentLevel(float level);

    void randomizeSteps();
    void randomizeRoutes();
    void randomize();
    void resetSteps();
    void resetRoutes();

    Patch::StepLFONode &node();

    PluginEditor &editor;
    /** -1 until the engine reports a step. */
    int32_t currentStep{-1};
    /** 0 to 1 within the current step. */
    float currentPhase{0.f};
    /** The LFO's output, -1 to 1. */
    float currentLevel{0.f};
    std::unique_ptr<StepEditor> stepEditor;
    std::array<std::unique_ptr<PatchContinuous>, Patch::StepLFONode::numSteps> stepBindings;
    std::unique_ptr<ovk::jucegui::components::JogUpDownButton> stepsJog;
    std::unique_ptr<PatchDiscrete> stepsBinding;
    std::array<std::unique_ptr<PatchContinuous>, numRoutes> routeBindings;
    std::array<std::unique_ptr<ovk::jucegui::components::Knob>, numRoutes> routeKnobs;
    /** "To Filter 1", "To Filter 2", "To Main". */
    std::array<std::unique_ptr<ovk::jucegui::components::RuledLabel>, 3> headings;
    std::unique_ptr<ovk::jucegui::components::Knob> rateKnob, smoothKnob;
    std::unique_ptr<PatchContinuous> rateBinding, smoothBinding;
    int index;

  private:
    /** The route parameters of this LFO, in route (member, traversal and randomize) order. */
    std::array<Param *, numRoutes> routeParams();
    void invalidateShape(bool repaintEditor);
    /** Sends one step value framed as a host gesture. */
    void setStepAsUser(int step, float value);
};
} // namespace quorvel::plenna::ui
