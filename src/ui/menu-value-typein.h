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

struct HasEditor
{
    explicit HasEditor(PluginEditor &e) : editor(e) {}
    PluginEditor &editor;
};

/**
 * The text field inside a control's right-click menu: opens with the current
 * value selected; Return sets the typed value (an empty field the default) as one
 * host gesture, Escape closes without a change. Owned by its menu.
 */
struct MenuValueTypein : HasEditor, juce::PopupMenu::CustomComponent, juce::TextEditor::Listener
{
    /** Bound to a control (its source is edited while the control exists). */
    MenuValueTypein(PluginEditor &e, ovk::jucegui::components::ContinuousParamEditor *c);
    /** Bound to a source with no control (the step editor's bars). */
    MenuValueTypein(PluginEditor &e, PatchContinuous *source);

    void getIdealSize(int &w, int &h) override;
    void resized() override;
    void visibilityChanged() override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;

    std::unique_ptr<juce::TextEditor> textEditor;
    juce::Component::SafePointer<ovk::jucegui::components::ContinuousParamEditor> control;
    PatchContinuous *patchContinuous{nullptr};

  private:
    void makeTextEditor();
    ovk::jucegui::data::Continuous *boundSource() const;
};
} // namespace quorvel::plenna::ui
