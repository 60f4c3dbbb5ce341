/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/MenuButton.h"

namespace ovk::jucegui::components
{
MenuButton::MenuButton() = default;
MenuButton::~MenuButton() = default;

// The stored label is drawn, not the title, so the two may differ.
void MenuButton::paint(juce::Graphics &g) { paintMenuButton(g, label); }

// Assistive clients are told that both the title and the text changed, but only once a handler
// exists; before that the new title is simply read when one is created.
void MenuButton::setLabelAndTitle(const std::string &labelText, const std::string &title)
{
    label = labelText;
    setTitle(juce::String::fromUTF8(title.c_str()));
    if (auto *h = getAccessibilityHandler())
    {
        h->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
        h->notifyAccessibilityEvent(juce::AccessibilityEvent::textChanged);
    }
    repaint();
}

MenuButtonDiscreteEditor::MenuButtonDiscreteEditor() = default;
MenuButtonDiscreteEditor::~MenuButtonDiscreteEditor() = default;

// Disabled buttons ignore presses. The installed builder's menu comes first; the default choice
// menu opens only when none was shown.
void MenuButtonDiscreteEditor::mouseDown(const juce::MouseEvent &)
{
    if (!isEnabled())
        return;
    if (!showInstalledMenu(*this))
        showDefaultMenu();
}

void MenuButtonDiscreteEditor::paint(juce::Graphics &g)
{
    // A missing source fills the button red instead of drawing a menu button.
    if (!source)
    {
        g.fillAll(juce::Colours::red);
        return;
    }
    paintMenuButton(g, source->getValueAsString());
}
} // namespace ovk::jucegui::components
