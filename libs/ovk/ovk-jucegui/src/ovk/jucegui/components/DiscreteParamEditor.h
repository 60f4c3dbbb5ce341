/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/accessibility/AccessibilityConfiguration.h"
#include "ovk/jucegui/accessibility/KeyboardTraverser.h"
#include "ovk/jucegui/components/EditableComponentBase.h"
#include "ovk/jucegui/data/Discrete.h"

namespace ovk::jucegui::components
{
/**
 * The common base of the editors of an integer-valued source (jog button, multi-switch,
 * toggle, menu-button editor): binding and following the source, hover, wheel stepping,
 * keyboard edits, the accessibility value and a default right-click menu listing every
 * value. Derived classes add painting and their own mouse handling.
 *
 * Every change is framed by onBeginEdit / onEndEdit, which the application turns into
 * host gestures. A disabled editor edits nothing, whatever JUCE delivers to it (JUCE
 * hands mouse, wheel and key events to disabled components too). Message thread only.
 */
struct DiscreteParamEditor : juce::Component,
                             EditableComponentBase<DiscreteParamEditor>,
                             data::WithDataListener<data::Discrete>::DataListener,
                             accessibility::AccessibilityConfiguration,
                             accessibility::AccessibilityKeyboardEditSupport<DiscreteParamEditor>,
                             accessibility::KeyboardTraverser::IssueIDIfMissingMarker
{
    DiscreteParamEditor();
    ~DiscreteParamEditor() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
    bool keyPressed(const juce::KeyPress &key) override;
    /** Reported to the window (WindowPanel), which keeps the keys where the user put them. */
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void dataChanged() override;
    void sourceVanished(data::Discrete *) override;
    /** Runs onPopupMenu; the jog button shows its own menu instead. */
    virtual void showPopup(const juce::ModifierKeys &mods);
    virtual juce::AccessibilityRole getAccessibleRole() const;

    /** Binds the editor to s (null unbinds); the source is not owned. */
    void setSource(data::Discrete *s);
    void notifyAccessibleChange();

    /**
     * One edit gesture that sets v, clamped into the source's range: the range may have
     * changed since v was worked out (a menu left open, a host changing a parameter's
     * extent). Needs a source.
     */
    void setValueAsEdit(int v);
    /** One edit gesture that hands s to the source to parse (its own names or a number). */
    void setTextAsEdit(const std::string &s);

    /** Whether input may change the value: bound and enabled. */
    bool acceptsEdits() const { return source != nullptr && isEnabled(); }

    data::Discrete *source{nullptr};
    /** Wheel deltaY summed since the last step. */
    double wheelAccumulator{0};
    /** Last mouse position seen by enter and move (and by the multi-switch's drags). */
    juce::Point<float> hoverPosition{};
    /** Set by the multi-switch when the current press opened the popup. */
    bool pressOpenedPopup{false};

  protected:
    /** Whether keys may change the value: keyboard edits on, bound and enabled. */
    bool acceptsKeyEdits() const;
    /** Shift+F10 or the menu key (code 93): the keyboard's right click. */
    static bool isPopupKey(const juce::KeyPress &key);
    /** v kept within the source's range. Needs a source. */
    int clampedToSource(int v) const;
    /** One edit gesture around the source's own jog (wrapping or clamping as it says). */
    void jogAsEdit(int step);
    /** The linear choice menu over the current source (a header alone without one). */
    void showDefaultMenu();

  private:
    template <typename Change> void editFramed(Change &&change)
    {
        runBeginEdit();
        change();
        notifyAccessibleChange();
        repaint();
        runEndEdit();
    }
};
} // namespace ovk::jucegui::components
