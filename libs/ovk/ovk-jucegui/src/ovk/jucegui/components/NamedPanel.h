/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/data/Discrete.h"
#include "ovk/jucegui/style/SettingsConsumer.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::components
{
struct ToggleButton;

/**
 * A titled, outlined container: a rounded body, a header row with the name and a thin
 * rule, optionally a power toggle at the left of the header, tabs in place of the name,
 * a hamburger (three dots) at the right and small extra components in the header.
 * Derived panels lay out their controls in getContentArea(). The options other than the
 * name and the toggle are plain members: they take effect at the next resized() or
 * paint. Message thread only.
 */
struct NamedPanel : juce::Component, style::StyleConsumer, style::SettingsConsumer
{
    using Styles = styles::NamedPanel;

    enum PanelKind : int32_t
    {
        /** A header row drawn by paintHeader. */
        HEADER = 0,
        /** No header row: the name sits in a gap of the outline's top edge. */
        BORDER_TITLE = 1
    };

    explicit NamedPanel(const std::string &name);
    ~NamedPanel() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    /** Reported to the window (WindowPanel), which keeps the keys where the user put them. */
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void setName(const juce::String &newName) override;
    void enablementChanged() override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    /** The header row of a HEADER panel: title or tabs, the rule, the hamburger dots. */
    virtual void paintHeader(juce::Graphics &g);
    void onStyleChanged() override;

    /** The local bounds less the outline and the 20-pixel header. */
    juce::Rectangle<int> getContentArea() const;
    /** The clickable region of the hamburger dots, at the right end of the header. */
    juce::Rectangle<int> getHamburgerRegion() const;

    /** Creates (on) or destroys (off) the header's power toggle, then lays out again. */
    void setTogglable(bool b);
    /** Binds the power toggle; does nothing while there is none. */
    void setToggleDataSource(data::Discrete *d);

    void resizeHamburgerComponents();
    /** Recomputes tabPositions and totalTabArea from the tab names and the font. */
    void resetTabState();
    void selectTab(int i);
    void activateOptionalCursorForNamedArea(bool on);

    std::optional<juce::MouseCursor> optionalCursorForNamedArea;
    bool namedAreaCursorActive{false};
    bool isAccented{false};
    bool isTogglable{false};
    /** Exists exactly while isTogglable is on. */
    std::unique_ptr<ToggleButton> toggleButton;
    bool centeredHeader{false};
    bool isSelectable{false};
    bool isSelected{false};
    /** HEADER or BORDER_TITLE; other values draw as BORDER_TITLE without lowering the outline. */
    int32_t panelKind{HEADER};
    bool isTabbed{false};
    std::vector<std::string> tabNames;
    int64_t selectedTab{0};
    std::function<void(int)> onTabSelected;
    std::vector<juce::Rectangle<int>> tabPositions;
    juce::Rectangle<int> totalTabArea;
    bool hasHamburger{false};
    std::function<void()> onHamburger;
    std::string name;
    /** Small components placed in the header, right to left. */
    std::vector<std::unique_ptr<juce::Component>> additionalHamburgerComponents;
    /** A single child that fills the content area. */
    std::unique_ptr<juce::Component> contentAreaComp;
    /** The header area taken by the name, recomputed by every left-aligned header paint. */
    juce::Rectangle<int> namedArea;
};
} // namespace ovk::jucegui::components
