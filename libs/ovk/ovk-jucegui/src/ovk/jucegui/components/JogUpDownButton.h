/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/components/DiscreteParamEditor.h"
#include "ovk/jucegui/components/DiscreteParamMenuBuilder.h"
#include "ovk/jucegui/style/SettingsConsumer.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
/**
 * A discrete source's current text between two arrows: a press on the text opens the
 * choice menu, a click on the left arrow steps to the previous value, on the right arrow
 * to the next. Wheel, keys, hover and accessibility are the discrete editor's. Message
 * thread only.
 */
struct JogUpDownButton : DiscreteParamEditor,
                         style::StyleConsumer,
                         style::SettingsConsumer,
                         HasDiscreteParamMenuBuilder
{
    using Styles = styles::JogUpDownButton;

    JogUpDownButton();
    ~JogUpDownButton() override;

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    /** The installed builder's menu, else onShowPopup, else the linear choice menu. */
    void showPopup(const juce::ModifierKeys &mods) override;
    /** Whether p (local) lies on either arrow. */
    virtual bool isOverControl(juce::Point<int> p) const;

    /** The next-value arrow: a square at the right end of the inset bounds. */
    juce::Rectangle<int> rightButtonBound() const;
    /** The previous-value arrow: the left end, or just left of the right arrow. */
    juce::Rectangle<int> leftButtonBound() const;

    /** 0: arrows at both ends; anything else: both at the right end. */
    int32_t arrowLayout{0};
    /** The popup to show when no builder is installed; empty means the choice menu. */
    std::function<void()> onShowPopup;
};
} // namespace ovk::jucegui::components
