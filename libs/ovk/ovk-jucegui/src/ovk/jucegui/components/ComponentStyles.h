/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// The style classes of the toolkit's components, kept apart from the components so the
// whole class tree can be registered (and looked up) without building every component:
// a component takes its record as `using Styles = styles::<Component>;`. Some records
// belong to kinds of component this program never builds; they stay registered because
// the tree is the toolkit's vocabulary.

#include "ovk/jucegui/components/BaseStyles.h"

namespace ovk::jucegui::components::styles
{
using namespace base_styles;

// Reaches background, backgroundSelected, outline, brightoutline and the label colours and font
// through its four bases, plus the three panel properties below.
struct NamedPanel : Base, SelectableRegion, Outlined, BaseLabel
{
    static constexpr sclass styleClass{"namedpanel"};
    static constexpr sprop labelrule{"labelrule"};
    static constexpr sprop selectedtab{"selectedtab"};
    static constexpr sprop accentedPanel{"accentedPanel"};
};

struct NamedPanelDivider : Outlined
{
    // Adds no property: the record only gives Outlined's two properties a class name of its own.
    static constexpr sclass styleClass{"namedpaneldivider"};
};

// Label and RuledLabel share the name "label": sheet values and the fallback order go
// by name, so "label" falls back to the bases of both records.
struct Label : BaseLabel
{
    static constexpr sclass styleClass{"label"};
};

struct RuledLabel : BaseLabel, Outlined
{
    static constexpr sclass styleClass{"label"};
};

struct GlyphPainter : BaseLabel
{
    // Adds no property: only BaseLabel's colours and font, under the class name "glyph".
    static constexpr sclass styleClass{"glyph"};
};

// Has no base record, so bgstart and bgend are the only properties a component using it can name.
struct WindowPanel
{
    static constexpr sclass styleClass{"windowpanel"};
    static constexpr sprop bgstart{"bgstart"};
    static constexpr sprop bgend{"bgend"};
};

// Gathers the value, modulation, handle, label, background, outline and gutter properties.
// VSlider, HSlider and Knob inherit all of them under their own class names.
struct ContinuousParamEditor : ValueBearing,
                               ModulationValueBearing,
                               GraphicalHandle,
                               BaseLabel,
                               Base,
                               Outlined,
                               ValueGutter
{
    static constexpr sclass styleClass{"continuousparameditor"};
};

struct VSlider : ContinuousParamEditor
{
    static constexpr sclass styleClass{"vslider"};
};

struct HSlider : ContinuousParamEditor
{
    static constexpr sclass styleClass{"hslider"};
};

struct Knob : ContinuousParamEditor
{
    static constexpr sclass styleClass{"knob"};
    // Of the three records built on ContinuousParamEditor, only this one adds a property.
    static constexpr sprop knobbase{"knobbase.color"};
};

// Reaches fill, fill_hover, fill_pressed and outline through PushButton and value through
// ValueBearing. That covers every property both painters in ButtonPainter.h read.
struct ToggleButton : Base, PushButton, BaseLabel, ValueBearing
{
    static constexpr sclass styleClass{"togglebutton"};
};

struct MenuButton : BaseLabel, PushButton
{
    static constexpr sclass styleClass{"menubutton"};
    static constexpr sprop menuarrow_hover{"menuarrow.hover"};
};

// Without ValueBearing it has no Styles::value. So paintButtonOnValueBG cannot be instantiated for
// a component using this record, while paintButtonBG can. The same holds for GlyphButton.
struct TextPushButton : PushButton, BaseLabel
{
    static constexpr sclass styleClass{"textpushbutton"};
};

struct GlyphButton : PushButton, BaseLabel
{
    static constexpr sclass styleClass{"glyphbutton"};
};

struct MultiSwitch : Base, Outlined, ValueBearing, BaseLabel
{
    static constexpr sclass styleClass{"multiswitch"};
    static constexpr sprop unselected_hover{"unselected.hover"};
};

// Like ToggleButton, it reaches both the PushButton fills and value, so either button painter
// compiles against it.
struct JogUpDownButton : PushButton, BaseLabel, ValueBearing
{
    static constexpr sclass styleClass{"jogupdownbutton"};
    static constexpr sprop jogbutton_hover{"jogbutton.hover"};
};

struct DraggableTextEditableValue : Base, Outlined, BaseLabel, ValueBearing
{
    static constexpr sclass styleClass{"draggabletexteditor"};
};

struct SevenSegmentControl : BaseLabel
{
    static constexpr sclass styleClass{"sevensegmentdisplay"};
};

struct VUMeter : Outlined
{
    static constexpr sclass styleClass{"vumeter"};
    // Besides these four properties, only outline and brightoutline are reachable, through
    // Outlined.
    static constexpr sprop vu_gutter{"vu_gutter"};
    static constexpr sprop vu_gradstart{"vu_gradstart"};
    static constexpr sprop vu_gradend{"vu_gradend"};
    static constexpr sprop vu_overload{"vu_overload"};
};

struct ToolTip : BaseLabel, Outlined, Base
{
    static constexpr sclass styleClass{"tooltip"};
    // A second font beside labelfont, so the data lines of a tooltip can differ from its label.
    static constexpr sprop datafont{"datafont", sprop::FONT};
};

struct ScrollBar : Base, Outlined
{
    static constexpr sclass styleClass{"ScrollBar"};
};

struct Viewport : Base
{
    static constexpr sclass styleClass{"Viewport"};
};

struct TabbedComponent : Base, BaseLabel
{
    static constexpr sclass styleClass{"tabbedcomponent"};
    static constexpr sprop tabSelectedLabelColor{"tabSelectedLabelColor"};
    static constexpr sprop tabUnselectedLabelColor{"tabUnselectedLabelColor"};
    static constexpr sprop tabUnselectedLabelColor_hover{"tabUnselectedLabelColor.hover"};
    static constexpr sprop tabSelectedFillColor{"tabSelectedFillColor"};
    static constexpr sprop tabSelectedFillColor_hover{"tabSelectedFillColor.hover"};
    static constexpr sprop tabUnselectedOutlineColor{"tabUnselectedOutlineColor"};
};

// Same four bases as DraggableTextEditableValue, in another order. Since no two of them share a
// property name apart from the hidden styleClass, the order changes no name a component can reach.
struct TypeInOverlay : Outlined, Base, BaseLabel, ValueBearing
{
    static constexpr sclass styleClass{"typeinoverlay"};
};

// Reaches gutter and gutter_hover through ValueGutter, but no background, because Base is not
// among its bases.
struct TextEditor : Outlined, BaseLabel, ValueGutter
{
    static constexpr sclass styleClass{"texteditor"};
};

struct TabularizedTreeViewer : BaseLabel
{
    static constexpr sclass styleClass{"tabluarizedtreeviewer"};
    static constexpr sprop togglebox_color{"togglebox.color"};
    static constexpr sprop toggleglyph_color{"toggleglyph.color"};
    static constexpr sprop toggleglyphhover_color{"toggleglyphhover.color"};
    static constexpr sprop connector_color{"connector.color"};
};

// Like WindowPanel, it has no base, so only these four plot properties are reachable.
struct CompactPlot
{
    static constexpr sclass styleClass{"compactplot"};
    static constexpr sprop plotAxis{"plotAxis"};
    static constexpr sprop plotLine{"plotLine"};
    static constexpr sprop plotGradStart{"plotGradStart"};
    static constexpr sprop plotGradEnd{"plotGradEnd"};
};

struct ModalBase : Base, Outlined, BaseLabel
{
    static constexpr sclass styleClass{"ModalBase"};
    // A title font alongside labelfont from BaseLabel, for the modal's heading.
    static constexpr sprop titleFont{"titleFont", sprop::FONT};
};
} // namespace ovk::jucegui::components::styles
