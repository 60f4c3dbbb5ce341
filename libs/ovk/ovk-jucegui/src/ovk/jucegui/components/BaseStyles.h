/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// The shared style classes that the components' own classes derive from. A struct
// derives from the records of its base classes so that a component can name every
// property it reaches (Styles::value), while the lookup order lives in the registry.

#include "ovk/jucegui/style/StyleSheet.h"

namespace ovk::jucegui::components::base_styles
{
using sclass = style::StyleSheet::Class;
using sprop = style::StyleSheet::Property;

// Each record pairs a class name with the properties it introduces. The quoted string is the
// property's name, and the member name only lets code reach it. So value_hover is named
// "value.hover", while this record's hover variant is named "background_hover", with an
// underscore.
struct Base
{
    static constexpr sclass styleClass{"base"};
    static constexpr sprop background{"background"};
    static constexpr sprop background_hover{"background_hover"};
};

struct SelectableRegion
{
    static constexpr sclass styleClass{"selectableRegion"};
    // The selected-state background, next to the plain background that Base provides.
    static constexpr sprop backgroundSelected{"backgroundSelected"};
};

struct Outlined
{
    static constexpr sclass styleClass{"outlined"};
    static constexpr sprop outline{"outline"};
    // Components built on PushButton reach outline through it, since PushButton derives from
    // Outlined.
    static constexpr sprop brightoutline{"brightoutline"};
};

struct ValueBearing
{
    static constexpr sclass styleClass{"value_bearing"};
    static constexpr sprop value{"value"};
    static constexpr sprop value_hover{"value.hover"};
    static constexpr sprop valuelabel{"valuelabel"};
    static constexpr sprop valuelabel_hover{"valuelabel.hover"};
    static constexpr sprop valuebg{"valuebg"};
};

struct ModulationValueBearing
{
    static constexpr sclass styleClass{"modulation_value_bearing"};
    static constexpr sprop modulation_value{"modulation_value"};
    // The .off and .hover suffixes combine, giving four variants of each of the two modulation
    // colours below.
    static constexpr sprop modulation_value_off{"modulation_value.off"};
    static constexpr sprop modulation_value_hover{"modulation_value.hover"};
    static constexpr sprop modulation_value_hover_off{"modulation_value.hover.off"};
    static constexpr sprop modulation_opposite_value{"modulation_opposite_value"};
    static constexpr sprop modulation_opposite_value_off{"modulation_opposite_value.off"};
    static constexpr sprop modulation_opposite_value_hover{"modulation_opposite_value.hover"};
    static constexpr sprop modulation_opposite_value_hover_off{
        "modulation_opposite_value.hover.off"};
    static constexpr sprop modulated_by_selected{"modulated_by_selected"};
    static constexpr sprop modulated_by_other{"modulated_by_other"};
};

struct ValueGutter
{
    static constexpr sclass styleClass{"value_gutter"};
    static constexpr sprop gutter{"gutter"};
    static constexpr sprop gutter_hover{"gutter.hover"};
};

struct GraphicalHandle
{
    static constexpr sclass styleClass{"graphical_handle"};
    static constexpr sprop handle{"handle"};
    static constexpr sprop handle_hover{"handle.hover"};
    static constexpr sprop modulation_handle{"modulation_handle"};
    // Handle colours for a modulation amount, next to the plain handle colours above.
    static constexpr sprop modulation_handle_hover{"modulation_handle.hover"};
    static constexpr sprop handle_outline{"handle_outline"};
};

struct BaseLabel
{
    static constexpr sclass styleClass{"baselabel"};
    static constexpr sprop labelcolor{"labelcolor"};
    static constexpr sprop labelcolor_hover{"labelcolor.hover"};
    // Marked sprop::FONT, unlike the properties above, which use Property's one-argument form.
    static constexpr sprop labelfont{"labelfont", sprop::FONT};
};

// Through Outlined, this reaches outline and brightoutline as well as its own fills. paintButtonBG
// in ButtonPainter.h reads fill, fill_hover, fill_pressed and outline through this chain.
struct PushButton : Outlined
{
    static constexpr sclass styleClass{"pushbutton"};
    static constexpr sprop fill{"fill"};
    static constexpr sprop fill_hover{"fill.hover"};
    static constexpr sprop fill_pressed{"fill.pressed"};
};

struct PopupMenu : Base, BaseLabel, Outlined
{
    // Every record declares its own styleClass. With several bases, that hides the bases' copies,
    // which would otherwise make Styles::styleClass ambiguous.
    static constexpr sclass styleClass{"popupmenu"};
    static constexpr sprop hightlightbackground{"hightlightbackground"};
    static constexpr sprop hightlighttextcolor{"hightlighttextcolor"};
    // A second font next to labelfont from BaseLabel, so menu items and the label can be set
    // apart.
    static constexpr sprop menufont{"menufont", sprop::FONT};
};
} // namespace ovk::jucegui::components::base_styles
