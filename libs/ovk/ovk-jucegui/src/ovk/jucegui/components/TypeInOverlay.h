/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
struct ContinuousParamEditor;

/**
 * The small box in which a value is typed for a continuous editor: the source's label
 * in a title strip over a one-line field holding the current value, all selected.
 * Return applies the text through the source; Escape or moving the focus away closes
 * it unchanged. The editor owns it; a named panel shows it. Message thread only.
 */
struct TypeInOverlay : juce::Component, juce::TextEditor::Listener, style::StyleConsumer
{
    using Styles = styles::TypeInOverlay;

    explicit TypeInOverlay(ContinuousParamEditor *editor);
    ~TypeInOverlay() override;

    void paint(juce::Graphics &g) override;
    void focusGained(FocusChangeType cause) override;
    void resized() override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;
    void textEditorFocusLost(juce::TextEditor &) override;
    void onStyleChanged() override;

    ContinuousParamEditor *editor;
    std::unique_ptr<juce::TextEditor> textEditor;

  private:
    void applyStyleToField();
};
} // namespace ovk::jucegui::components
