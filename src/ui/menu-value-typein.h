/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ContinuousParamEditor.h"

namespace quorvel::plenna::ui
{
struct PluginEditor;
struct PatchContinuous;

struct MenuValueTypein : juce::PopupMenu::CustomComponent, juce::TextEditor::Listener, private juce::Timer
{
    /** Bound to a control (its source is edited while the control exists). */
    MenuValueTypein(PluginEditor &e, ovk::jucegui::components::ContinuousParamEditor *c);
    /** Bound to a source with no control (the step editor's bars). */
    MenuValueTypein(PluginEditor &e, PatchContinuous *source);

    void getIdealSize(int &w, int &h) override;
    void resized() override;
    /**
     * The menu shows its items before it lays them out: the field takes its text,
     * colours and the keys a moment later, on a timer of its own. That timer goes with
     * the field, so nothing of it outlives a menu that the host's closing of the editor
     * and JUCE's shutdown end before it fires.
     */
    void visibilityChanged() override;
    /**
     * The menu closing with the keys in the field (Escape, another item, a click outside)
     * gives them back to the control whose menu it is; JUCE would hand them to whatever
     * the window offers first (the preset selector, where Up loads the next patch).
     */
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;

    std::unique_ptr<juce::TextEditor> textEditor;
    /**
     * The menu may be torn down after the editor (JUCE deletes its windows
     * asynchronously), so the editor is held weakly; with it gone, the panels that own
     * `patchContinuous` are gone too, and the type-in does nothing.
     */
    juce::Component::SafePointer<PluginEditor> editor;
    juce::Component::SafePointer<ovk::jucegui::components::ContinuousParamEditor> control;
    PatchContinuous *patchContinuous{nullptr};

  private:
    void timerCallback() override;
    void makeTextEditor();
    ovk::jucegui::data::Continuous *boundSource() const;
};
} // namespace quorvel::plenna::ui
