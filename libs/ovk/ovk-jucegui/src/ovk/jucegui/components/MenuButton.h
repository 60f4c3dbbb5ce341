/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/CallbackButtonComponent.h"
#include "ovk/jucegui/components/DiscreteParamEditor.h"
#include "ovk/jucegui/components/DiscreteParamMenuBuilder.h"
#include "ovk/jucegui/components/EditableComponentBase.h"
#include "ovk/jucegui/components/MenuButtonPainter.h"

namespace ovk::jucegui::components
{
/**
 * A push button with a text and a downward triangle that hands every interaction to its
 * callbacks (onClick, onJog); it holds no value. The edit callbacks of
 * EditableComponentBase exist but are never run: only its hover is used. Message thread
 * only.
 */
struct MenuButton : CallbackButtonComponent<MenuButton>,
                    MenuButtonPainter<MenuButton>,
                    EditableComponentBase<MenuButton>
{
    MenuButton();
    ~MenuButton() override;

    void paint(juce::Graphics &g) override;

    /** Sets the painted text and the accessible title, and tells assistive clients. */
    void setLabelAndTitle(const std::string &labelText, const std::string &title);

    /** The text centred over the whole button, without the triangle. */
    bool centeredWithoutArrow{false};
};

/**
 * A discrete editor drawn as a menu button: it shows the source's value text and opens
 * the choice menu on any press. Wheel, keys, hover and accessibility are the discrete
 * editor's.
 */
struct MenuButtonDiscreteEditor : DiscreteParamEditor,
                                  MenuButtonPainter<MenuButtonDiscreteEditor>,
                                  HasDiscreteParamMenuBuilder
{
    MenuButtonDiscreteEditor();
    ~MenuButtonDiscreteEditor() override;

    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

    bool centeredWithoutArrow{false};
};
} // namespace ovk::jucegui::components
