/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "ovk/jucegui/components/Knob.h"
#include "ovk/jucegui/components/MenuButton.h"
#include "ovk/jucegui/components/NamedPanel.h"

#include "patch/patch.h"

namespace quorvel::plenna::ui
{
struct PluginEditor;
struct PatchContinuous;
struct PatchDiscrete;
struct FilterCurve;

/**
 * The panel of one filter: its live response curve, the Cutoff, Resonance, Morph
 * and Pan knobs, the Active toggle in the header, and the model and configuration
 * buttons (one list, or one button per configuration part, as the user default
 * "modelConfigMode" says). Keeps its title, button texts and enablement in step
 * with the filter's model settings in the editor's patch copy and sends every
 * model change to the engine. Editor thread only; the curve plots on its own thread.
 */
struct FilterPanel : ovk::jucegui::components::NamedPanel
{
    FilterPanel(PluginEditor &editor, int index);
    ~FilterPanel() override;

    void resized() override;

    /** Refreshes title, texts, visibility and enablement from the patch copy and asks for a new curve. */
    void onModelChanged();
    /** The editor's 16 ms tick: looks for a new curve. */
    void onIdle();

    void showModelMenu();
    void showConfigMenu();
    /** part: 0 passband, 1 slope, 2 drive mode, 3 sub-model. */
    void showConfigStructuredMenu(int part);
    /** The menus the buttons open; the items act on this panel while it exists. */
    juce::PopupMenu modelMenu();
    juce::PopupMenu configMenu();
    /** part: 0 to 3; a choice made after the model changed meanwhile is ignored. */
    juce::PopupMenu configStructuredMenu(int part);
    /** delta: -1 or +1; both ends wrap. */
    void jogModel(int delta);
    void jogConfig(int delta);
    /** In the "hide unused" mode only: shows the structured buttons that offer a choice. */
    void updateFourHideMenuVisibility();

    /** A random model (never None or Sample & Hold), configuration and knob values, as user edits. */
    void randomize();
    /** Model None and the knobs' defaults, as user edits; Active stays. */
    void resetFilter();
    /** A knob's edit ended: the curve follows. */
    void endEdit(int paramId);

    Patch::FilterNode &node();

    PluginEditor &editor;
    std::unique_ptr<FilterCurve> curve;
    std::unique_ptr<PatchContinuous> cutoffBinding, resonanceBinding, morphBinding, panBinding;
    std::unique_ptr<PatchDiscrete> activeBinding;
    std::unique_ptr<ovk::jucegui::components::Knob> cutoffKnob, resonanceKnob, morphKnob, panKnob;
    std::unique_ptr<ovk::jucegui::components::MenuButton> modelButton;
    std::unique_ptr<ovk::jucegui::components::MenuButton> configButton;
    /** Passband, slope, drive mode, sub-model. */
    std::array<std::unique_ptr<ovk::jucegui::components::MenuButton>, 4> partButtons;
    /** 0 single list, 1 four buttons, 2 four buttons with those offering no choice hidden. */
    int32_t configMode{0};
    int index;

  private:
    /** Sends the node's model settings and refreshes this panel (and, with lfoPanels, the step-LFO panels). */
    void applyModelSettings(bool lfoPanels);
    /** One knob edit on the user's behalf: begin, set, end. */
    void editAsUser(ovk::jucegui::components::Knob &knob, PatchContinuous &binding, float value);
    /** The four knobs with their bindings, in Cutoff, Resonance, Morph, Pan order. */
    std::array<std::pair<ovk::jucegui::components::Knob *, PatchContinuous *>, 4> knobsAndBindings();
};
} // namespace quorvel::plenna::ui
