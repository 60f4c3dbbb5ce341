/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/WithIdleTimer.h"

namespace ovk::jucegui::components
{
/**
 * What every editing widget reports to the application: each change of its source's
 * value is framed by onBeginEdit and onEndEdit (the host's gesture), plus wheel and
 * context-menu requests and the hover state. T is the widget, a juce::Component
 * deriving from EditableComponentBase<T>. The callbacks always hold something
 * callable; call them through the run helpers, which treat an emptied one as a no-op.
 */
template <typename T> struct EditableComponentBase : WithIdleTimer
{
    std::function<void()> onBeginEdit{[]() {}};
    std::function<void()> onEndEdit{[]() {}};
    /** After a wheel edit, after onEndEdit. */
    std::function<void()> onWheelEditOccurred{[]() {}};
    std::function<void(const juce::ModifierKeys &)> onPopupMenu{[](const juce::ModifierKeys &) {}};
    bool hoverActive{false};

    virtual void startHover()
    {
        hoverActive = true;
        startIdleHover();
        asComp()->repaint();
    }

    virtual void endHover()
    {
        hoverActive = false;
        endIdleHover();
        asComp()->repaint();
    }

  protected:
    void runBeginEdit() { run(onBeginEdit); }
    void runEndEdit() { run(onEndEdit); }
    void runWheelEditOccurred() { run(onWheelEditOccurred); }
    void runPopupMenu(const juce::ModifierKeys &m)
    {
        if (onPopupMenu)
            onPopupMenu(m);
    }

  private:
    static void run(const std::function<void()> &f)
    {
        if (f)
            f();
    }
    T *asComp() { return static_cast<T *>(this); }
};
} // namespace ovk::jucegui::components
