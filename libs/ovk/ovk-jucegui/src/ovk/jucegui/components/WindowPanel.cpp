/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/WindowPanel.h"

#include "ovk/jucegui/accessibility/KeyboardTraverser.h"

namespace ovk::jucegui::components
{
WindowPanel::WindowPanel() : style::StyleConsumer(Styles::styleClass)
{
    setAccessible(true);
    setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
    setTitle("Application Window");
}

std::unique_ptr<juce::ComponentTraverser> WindowPanel::createKeyboardFocusTraverser()
{
    if (useKeyboardTraverser)
        return std::make_unique<accessibility::KeyboardTraverser>();
    return std::make_unique<juce::KeyboardFocusTraverser>();
}

void WindowPanel::keyboardFocusGained(juce::Component &c, juce::Component::FocusChangeType cause)
{
    auto *window = c.findParentComponentOfClass<WindowPanel>();
    if (!window)
        return;
    auto *holder = window->keyHolder.getComponent();
    window->keyHolder = &c;
    // A gain the user caused (click, Tab) or one the holder gave way to is kept. A direct
    // gain while another component still holds the keys is JUCE handing back an old focus.
    if (cause != juce::Component::focusChangedDirectly || !holder || holder == &c)
        return;
    holder->grabKeyboardFocus();
}

void WindowPanel::keyboardFocusLost(juce::Component &c)
{
    if (auto *window = c.findParentComponentOfClass<WindowPanel>(); window && window->keyHolder == &c)
        window->keyHolder = nullptr;
}

void WindowPanel::paint(juce::Graphics &g)
{
    g.setGradientFill(juce::ColourGradient::vertical(getColour(Styles::bgstart), 0.f,
                                                     getColour(Styles::bgend),
                                                     static_cast<float>(getHeight())));
    g.fillRect(getLocalBounds());
}
} // namespace ovk::jucegui::components
