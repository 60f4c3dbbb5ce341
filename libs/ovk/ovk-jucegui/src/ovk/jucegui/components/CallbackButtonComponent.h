/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/WindowPanel.h"

namespace ovk::jucegui::components
{
/**
 * The input side of a button that holds no value: a press (or Return) runs onClick, the
 * arrow keys and the wheel run onJog with -1 or +1; the client decides what they do.
 * T derives from this and from EditableComponentBase<T> (for the hover). A disabled
 * button ignores presses, wheel and keys. Message thread only.
 */
template <typename T> struct CallbackButtonComponent : juce::Component
{
    CallbackButtonComponent()
    {
        setAccessible(true);
        setWantsKeyboardFocus(true);
        // Keys act on the focused button: the outline shows which one that is.
        setHasFocusOutline(true);
        setTitle("Unlabeled Callback Button");
    }

    /** Reported to the window (WindowPanel), which keeps the keys where the user put them. */
    void focusGained(FocusChangeType cause) override { WindowPanel::keyboardFocusGained(*this, cause); }
    void focusLost(FocusChangeType) override { WindowPanel::keyboardFocusLost(*this); }

    void mouseDown(const juce::MouseEvent &) override
    {
        if (!isEnabled())
            return;
        // Any mouse button clicks, and the click acts at the press.
        isPressed = true;
        if (onClick)
            onClick();
        repaint();
    }

    void mouseUp(const juce::MouseEvent &) override
    {
        isPressed = false;
        repaint();
    }

    void mouseEnter(const juce::MouseEvent &) override
    {
        wheelAccumulator = 0;
        self().startHover();
    }

    void mouseExit(const juce::MouseEvent &) override
    {
        self().endHover();
        repaint();
    }

    void mouseWheelMove(const juce::MouseEvent &, const juce::MouseWheelDetails &wheel) override
    {
        if (!onJog || !isEnabled())
            return;
        // Deliberate: scrolling up jogs +1, the opposite of the discrete editors' wheel.
        // Clients rely on it (the filter panel steps its models with it); keep it.
        constexpr float threshold{0.1f};
        wheelAccumulator += wheel.deltaY;
        if (wheelAccumulator > threshold || wheelAccumulator < -threshold)
        {
            const int step = wheelAccumulator > 0 ? +1 : -1;
            wheelAccumulator = 0;
            onJog(step);
        }
    }

    bool keyPressed(const juce::KeyPress &key) override
    {
        if (!isEnabled())
            return false;
        const auto code = key.getKeyCode();
        if (code == juce::KeyPress::returnKey && onClick)
        {
            onClick();
            repaint();
            return true;
        }
        // Deliberate: Up (and Left) jog -1, the opposite of the discrete editors' Up key,
        // so Up walks up a list shown top to bottom. Keep it.
        const bool back = code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey;
        const bool on = code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey;
        if ((back || on) && onJog)
        {
            onJog(back ? -1 : +1);
            repaint();
            return true;
        }
        return false;
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::button);
    }

    /** Wheel deltaY summed since the last jog. */
    float wheelAccumulator{0};
    /** From a press to its release. */
    bool isPressed{false};
    /** The text painted on the button. */
    std::string label;
    std::function<void()> onClick;
    /** Called with -1 or +1. */
    std::function<void(int)> onJog;

  private:
    T &self() { return static_cast<T &>(*this); }
};
} // namespace ovk::jucegui::components
