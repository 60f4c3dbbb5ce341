/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/data/Discrete.h"

namespace ovk::jucegui::components
{
struct DiscreteParamEditor;

/**
 * Builds and shows the choice menu of a discrete source: a header with the source's
 * label, then one item per value (LINEAR) or one submenu per group (GROUP_LIST), and
 * answers which value comes next or before in that order.
 *
 * The menu it builds does not need it: every item holds the source it lists, so the
 * builder may be owned in any way and destroyed while its menu is open. A chosen item
 * acts only while its editor lives and still edits the source the menu listed; a menu
 * left open over a source that is then destroyed does nothing. Message thread only.
 */
struct DiscreteParamMenuBuilder
{
    enum struct MenuMode : int32_t
    {
        LINEAR = 0,
        GROUP_LIST = 1
    };

    MenuMode mode{MenuMode::LINEAR};
    /** The source listed and set; not owned. */
    data::Discrete *data{nullptr};
    std::function<juce::PopupMenu::Options()> createMenuOptions{
        [] { return juce::PopupMenu::Options(); }};
    /** (value, group name) in menu order; an empty group name puts the item at top level. */
    std::vector<std::pair<int, std::string>> groupList;

    /** Opens buildMenu's menu asynchronously, with the options createMenuOptions gives. */
    void showMenu(DiscreteParamEditor *editor);
    /** The menu showMenu opens; with a null editor its items cannot act. */
    juce::PopupMenu buildMenu(DiscreteParamEditor *editor);
    void populateLinearMenu(juce::PopupMenu &menu, DiscreteParamEditor *editor);
    void populateGroupListMenu(juce::PopupMenu &menu, DiscreteParamEditor *editor);
    /** The value one step (direction < 0 back, > 0 on) from `from`, in menu order. */
    int jogFromValue(int from, int direction) const;
};

/** Lets a component own a menu builder that, when installed, drives its popup and jogs. */
struct HasDiscreteParamMenuBuilder
{
    /** Null unless a client installs one. */
    std::unique_ptr<DiscreteParamMenuBuilder> popupMenuBuilder;

  protected:
    ~HasDiscreteParamMenuBuilder() = default;
    /** Shows the installed builder's menu over the editor's source; false without one. */
    bool showInstalledMenu(DiscreteParamEditor &editor);
};
} // namespace ovk::jucegui::components
