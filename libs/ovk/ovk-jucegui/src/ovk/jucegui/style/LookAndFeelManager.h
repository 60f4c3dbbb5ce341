/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/style/StyleSheet.h"

namespace ovk::jucegui::style
{
/**
 * Owns the look-and-feel that draws JUCE's own popup menus in the sheet's menu colours
 * and font. The owner must detach it (setLookAndFeel(nullptr)) from its component
 * before the manager is destroyed.
 */
struct LookAndFeelManager
{
    struct OVKJGLookAndFeel : juce::LookAndFeel_V4
    {
        OVKJGLookAndFeel();

        juce::Font getPopupMenuFont() override { return menuFont; }
        void drawPopupMenuBackgroundWithOptions(juce::Graphics &g, int width, int height,
                                                const juce::PopupMenu::Options &) override;

        juce::Font menuFont;
    };

    /** Installs the look-and-feel on c and applies c's sheet if it has one. */
    explicit LookAndFeelManager(juce::Component *c);

    /** Copies the "popupmenu" colours and menu font of the sheet into the look-and-feel. */
    void applyStyleSheet(const std::shared_ptr<StyleSheet> &sheet);

    OVKJGLookAndFeel &getLookAndFeel() { return *lnf; }

  private:
    std::shared_ptr<OVKJGLookAndFeel> lnf;
};
} // namespace ovk::jucegui::style
