/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/accessibility/AccessibilityConfiguration.h"
#include "ovk/jucegui/accessibility/KeyboardTraverser.h"
#include "ovk/jucegui/components/EditableComponentBase.h"
#include "ovk/jucegui/components/Modulatable.h"
#include "ovk/jucegui/style/SettingsConsumer.h"

namespace ovk::jucegui::components
{
struct TypeInOverlay;

/**
 * All the interaction of a control for a continuous source: incremental drags (Shift
 * fine, Ctrl quantised), double-click reset, wheel, keys, the context-menu requests,
 * the type-in box, hover and focus, and the accessibility value. Derived widgets
 * paint. Every change is framed by onBeginEdit / onEndEdit (the host's gesture).
 * A disabled editor edits nothing, whatever JUCE delivers to it. Message thread only.
 */
struct ContinuousParamEditor : juce::Component,
                               Modulatable<ContinuousParamEditor>,
                               EditableComponentBase<ContinuousParamEditor>,
                               style::SettingsConsumer,
                               accessibility::AccessibilityConfiguration,
                               accessibility::AccessibilityKeyboardEditSupport<ContinuousParamEditor>,
                               accessibility::KeyboardTraverser::IssueIDIfMissingMarker
{
    enum MouseMode
    {
        MOUSE_NONE = 0,
        MOUSE_POPUP = 1,
        MOUSE_DRAG = 2
    };
    enum class Direction
    {
        VERTICAL = 0,
        HORIZONTAL = 1
    };

    explicit ContinuousParamEditor(Direction dir);
    ~ContinuousParamEditor() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &w) override;
    void paint(juce::Graphics &g) override;
    bool keyPressed(const juce::KeyPress &key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Bound to a source that is not hidden: what hovering needs. */
    bool processMouseActions() const;
    /** Bound and enabled: what keys and accessibility writes need. */
    bool acceptsEdits() const { return source != nullptr && isEnabled(); }
    /** What edits by mouse and wheel need. */
    bool acceptsMouseEdits() const { return processMouseActions() && isEnabled(); }
    void notifyAccessibleChange();

    /** Opens the type-in box over this editor in the nearest named panel, if any. */
    void initiateTypeIn();
    /**
     * Closes the box now; it is destroyed at the next turn of the message loop, or with
     * this editor if that comes first.
     */
    void dismissTypeIn();

    /** One edit gesture that sets v clamped to the source's range; non-finite v is dropped. */
    void setValueAsEdit(double v);
    /** One edit gesture that hands the text to the source to parse. */
    void setTextAsEdit(const std::string &s);

    std::unique_ptr<TypeInOverlay> typeInOverlay;
    /** Boxes closed from their own callbacks, kept until those have returned. */
    std::vector<std::unique_ptr<TypeInOverlay>> dismissedTypeIns;
    float dragValue{0.f};
    juce::Point<float> lastDragPosition{};
    MouseMode mouseMode{MOUSE_NONE};
    Direction direction;

  private:
    float clampedToSource(double v) const;
    void stepByKey(int sign, const juce::ModifierKeys &mods);
    template <typename Change> void editFramed(Change &&change);
};
} // namespace ovk::jucegui::components
