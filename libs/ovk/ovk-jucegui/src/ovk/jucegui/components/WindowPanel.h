/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/style/SettingsConsumer.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
/**
 * The top-level styled panel of a window: paints the background gradient and, as a
 * keyboard focus container, makes Tab traversal inside it follow the toolkit's ids.
 *
 * It also keeps the keys with the control the user gave them to. JUCE hands a window
 * that gets the system focus back (after a menu, or a click into the host) to whatever
 * held the keys when the window lost it, even when a click has given them to another
 * control meanwhile; that control is never told it lost them. The toolkit's focusable
 * components report their focus changes here, and such a hand-back is turned back to the
 * control that still holds the keys. Message thread only.
 */
struct WindowPanel : juce::Component, style::StyleConsumer, style::SettingsConsumer
{
    using Styles = styles::WindowPanel;

    WindowPanel();

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint(juce::Graphics &g) override;

    /**
     * Called by the toolkit's focusable components from focusGained and focusLost; they
     * find their window themselves and do nothing outside one.
     */
    static void keyboardFocusGained(juce::Component &c, juce::Component::FocusChangeType cause);
    static void keyboardFocusLost(juce::Component &c);

    /** Off: JUCE's own screen-order traverser. */
    bool useKeyboardTraverser{true};

  private:
    /** The component that gained the keys and has not reported losing them since. */
    juce::Component::SafePointer<juce::Component> keyHolder;
};
} // namespace ovk::jucegui::components
