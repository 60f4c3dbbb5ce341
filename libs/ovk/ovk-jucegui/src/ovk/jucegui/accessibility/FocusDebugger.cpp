/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/accessibility/FocusDebugger.h"

#include <iostream>

#include "ovk/jucegui/accessibility/KeyboardTraverser.h"

namespace ovk::jucegui::accessibility
{
// Registers with the desktop's focus listeners for the object's lifetime, and the destructor
// removes it.
FocusDebugger::FocusDebugger(juce::Component &host) : host(host)
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

FocusDebugger::~FocusDebugger()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void FocusDebugger::globalFocusChanged(juce::Component *focused)
{
    // Does nothing while disabled, or when focus has left every component.
    if (!enabled || !focused)
        return;
    // The overlay is made on first use, and it is inaccessible, unfocusable and transparent to
    // mouse clicks, so it never takes focus or swallows clicks meant for the controls under it.
    if (!overlay)
    {
        overlay = std::make_unique<DbgComponent>();
        overlay->setTitle("Debug Component");
        overlay->setAccessible(false);
        overlay->setWantsKeyboardFocus(false);
        overlay->setMouseClickGrabsKeyboardFocus(false);
        overlay->setInterceptsMouseClicks(false, false);
        host.addAndMakeVisible(*overlay);
    }
    // Raises the overlay above siblings added later, without taking focus.
    overlay->toFront(false);

    auto bounds = focused->getBounds();
    // Adds each ancestor's position up to the host, to turn the focused bounds into host
    // coordinates.
    for (auto *p = focused->getParentComponent(); p && p != &host; p = p->getParentComponent())
        bounds += p->getPosition();

    std::cout << "FD : [" << std::hex << static_cast<const void *>(focused) << std::dec << "] "
              << focused->getTitle() << " @ " << bounds.getX() << " " << bounds.getY() << " "
              << bounds.getWidth() << " " << bounds.getHeight()
              << " traversalId=" << KeyboardTraverser::traversalId(focused) << std::endl;
    overlay->setBounds(bounds);
}

void FocusDebugger::DbgComponent::paint(juce::Graphics &g)
{
    g.fillAll(juce::Colours::red.withAlpha(0.1f));
    g.setColour(juce::Colours::red);
    g.drawRect(getLocalBounds(), 1);
}
} // namespace ovk::jucegui::accessibility
