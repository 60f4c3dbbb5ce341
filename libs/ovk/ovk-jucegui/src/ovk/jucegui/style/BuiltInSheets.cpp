/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/jucegui/style/DarkSheet.h"
#include "ovk/jucegui/style/Fonts.h"
#include "ovk/jucegui/style/LightSheet.h"

// Both skins in one table, one column each, so a property can never be added to one
// skin and forgotten in the other without it showing as a gap in its row.

namespace ovk::jucegui::style
{
namespace
{
using namespace components::styles;

// One cell of the table for one skin: kind tells fill how to turn rgb and amount into a colour or
// font, or to write nothing.
struct Value
{
    enum Kind
    {
        // fill skips the cell, so that skin writes no value for this class and property.
        UNSET,
        // rgb is made opaque and set as it is.
        RGB,
        // rgb is made opaque, then passed through juce::Colour::brighter with amount.
        BRIGHTER,
        // Same as BRIGHTER with darker; the light PushButton fill darkens the light background,
        // 0xF0F0F0, by 0.1.
        DARKER,
        // rgb is made opaque, then its alpha is replaced by amount, from 0 to 1.
        ALPHA,
        // amount is the font height handed to fontOfHeight; rgb is not read.
        FONT_HEIGHT,
        // Copies whatever font the sheet holds for BaseLabel labelfont when fill reaches the row.
        COPY_OF_LABELFONT
    };
    // UNSET by default, so a value-initialised Value such as none is a skipped cell.
    Kind kind{UNSET};
    // The colour as 0xRRGGBB; opaque adds the full alpha byte.
    uint32_t rgb{0};
    // The brighten or darken amount, the alpha or the font height, depending on kind; 0 where it
    // is not used.
    float amount{0};
};

constexpr Value none{};
// The helpers fill the aggregate in the order kind, rgb, amount and are constexpr, so the table
// below stays plain data.
constexpr Value rgb(uint32_t c) { return {Value::RGB, c, 0}; }
constexpr Value brighter(uint32_t c, float a) { return {Value::BRIGHTER, c, a}; }
constexpr Value darker(uint32_t c, float a) { return {Value::DARKER, c, a}; }
constexpr Value alpha(uint32_t c, float a) { return {Value::ALPHA, c, a}; }
// fontHeight(13) yields kind FONT_HEIGHT, rgb 0, amount 13.
constexpr Value fontHeight(float h) { return {Value::FONT_HEIGHT, 0, h}; }
constexpr Value labelFontCopy{Value::COPY_OF_LABELFONT, 0, 0};
constexpr uint32_t white{0xFFFFFF}, black{0x000000};

// One table row: the style class and property it sets, then a cell for the dark skin and one for
// the light skin.
struct Row
{
    // Stored as references, so the class and property objects named in the table have to live as
    // long as the table is read.
    const StyleSheet::Class &cls;
    const StyleSheet::Property &prop;
    Value dark, light;
};

// clang-format off
const Row builtInValues[] = {
    {Base::styleClass, Base::background, rgb(0x252528), rgb(0xF0F0F0)},
    // The light skin's hover grey is ours: without it a hovered inactive power square
    // would fall back to the missing-colour red.
    {Base::styleClass, Base::background_hover, rgb(0x505050), rgb(0xDCDCDC)},
    {SelectableRegion::styleClass, SelectableRegion::backgroundSelected, rgb(0x454548), rgb(0xD0D0D0)},
    {Outlined::styleClass, Outlined::outline, rgb(0x505050), rgb(0xA0A0A0)},
    {Outlined::styleClass, Outlined::brightoutline, rgb(0x707070), rgb(0x707070)},
    {BaseLabel::styleClass, BaseLabel::labelcolor, rgb(0xDCDCDC), rgb(0x1E1E1E)},
    {BaseLabel::styleClass, BaseLabel::labelcolor_hover, rgb(0xF0F0EB), rgb(0x1E1E28)},
    {BaseLabel::styleClass, BaseLabel::labelfont, fontHeight(13), fontHeight(13)},
    {NamedPanel::styleClass, NamedPanel::labelrule, rgb(0x707070), rgb(0x323232)},
    {NamedPanel::styleClass, NamedPanel::selectedtab, rgb(0xFF9000), rgb(0x000032)},
    {NamedPanel::styleClass, NamedPanel::accentedPanel, rgb(0xFF9000), rgb(0x000032)},
    {WindowPanel::styleClass, WindowPanel::bgstart, rgb(0x3B3D40), rgb(0xDCDCDC)},
    {WindowPanel::styleClass, WindowPanel::bgend, rgb(0x1B1D20), rgb(0xC8C8C8)},
    {PushButton::styleClass, PushButton::fill, brighter(0x252528, 0.1f), darker(0xF0F0F0, 0.1f)},
    {PushButton::styleClass, PushButton::fill_hover, brighter(0x252528, 0.2f), darker(0xF0F0F0, 0.15f)},
    {PushButton::styleClass, PushButton::fill_pressed, brighter(0x252528, 0.3f), darker(0xF0F0F0, 0.2f)},
    {PopupMenu::styleClass, PopupMenu::hightlightbackground, rgb(0x353025), rgb(0xDDDDFF)},
    {PopupMenu::styleClass, PopupMenu::hightlighttextcolor, rgb(0xFFFFD0), rgb(0x000030)},
    {PopupMenu::styleClass, PopupMenu::menufont, fontHeight(14), fontHeight(14)},
    {MenuButton::styleClass, MenuButton::menuarrow_hover, rgb(0xFF9000), rgb(0x2020D0)},
    {ToggleButton::styleClass, ValueBearing::value, none, rgb(0x1010FF)},
    {ToggleButton::styleClass, BaseLabel::labelcolor, none, rgb(0x606090)},
    {JogUpDownButton::styleClass, JogUpDownButton::jogbutton_hover, rgb(0xFF9000), rgb(0x2020D0)},
    {JogUpDownButton::styleClass, PushButton::fill, rgb(0x151515), none},
    {JogUpDownButton::styleClass, BaseLabel::labelcolor, rgb(0xEEEEEE), none},
    {JogUpDownButton::styleClass, BaseLabel::labelcolor_hover, rgb(0xFFFFFF), none},
    {ValueBearing::styleClass, ValueBearing::value, rgb(0xFF9000), rgb(0x3030A0)},
    {ValueBearing::styleClass, ValueBearing::value_hover, rgb(0xFFA030), rgb(0x5050C0)},
    {ValueBearing::styleClass, ValueBearing::valuelabel, rgb(0x201020), rgb(0xE0E0F0)},
    {ValueBearing::styleClass, ValueBearing::valuelabel_hover, rgb(0x302010), rgb(0xF0F0FF)},
    {MultiSwitch::styleClass, MultiSwitch::unselected_hover, rgb(0x505050), rgb(0xD0D0E0)},
    {MultiSwitch::styleClass, ValueBearing::valuebg, rgb(0x302000), rgb(0xC0C0F0)},
    {ValueGutter::styleClass, ValueGutter::gutter, rgb(0x050500), rgb(0xB5B5D5)},
    {ValueGutter::styleClass, ValueGutter::gutter_hover, rgb(0x402500), rgb(0xC5C5E0)},
    {GraphicalHandle::styleClass, GraphicalHandle::handle, rgb(0xD0D0D0), rgb(0x303060)},
    {GraphicalHandle::styleClass, GraphicalHandle::handle_outline, rgb(0x0F0900), rgb(0xA0A9FF)},
    {GraphicalHandle::styleClass, GraphicalHandle::handle_hover, rgb(0xFFE0C0), rgb(0x404080)},
    {GraphicalHandle::styleClass, GraphicalHandle::modulation_handle, rgb(0xA0F0A0), rgb(0xA0F0A0)},
    {GraphicalHandle::styleClass, GraphicalHandle::modulation_handle_hover, rgb(0xB0FFB0), rgb(0xB0FFB0)},
    {ModulationValueBearing::styleClass, ModulationValueBearing::modulated_by_other, rgb(0x204020), rgb(0xA5C5A5)},
    {ModulationValueBearing::styleClass, ModulationValueBearing::modulated_by_selected, rgb(0x305030), rgb(0xA4E5A5)},
    {ModulationValueBearing::styleClass, ModulationValueBearing::modulation_value, rgb(0x20A020), rgb(0x20A020)},
    {ModulationValueBearing::styleClass, ModulationValueBearing::modulation_opposite_value, rgb(0x208020), rgb(0x208020)},
    {ModulationValueBearing::styleClass, ModulationValueBearing::modulation_value_hover, rgb(0x40A040), rgb(0x40A040)},
    {ModulationValueBearing::styleClass, ModulationValueBearing::modulation_opposite_value_hover, rgb(0x408040), rgb(0x408040)},
    {Knob::styleClass, Knob::knobbase, rgb(0x525252), rgb(0xC2C2C2)},
    {VUMeter::styleClass, VUMeter::vu_gutter, rgb(0x000000), rgb(0xA0A0A0)},
    {VUMeter::styleClass, VUMeter::vu_gradstart, rgb(0xC8C864), rgb(0x32325A)},
    {VUMeter::styleClass, VUMeter::vu_gradend, rgb(0x6464DC), rgb(0x5A5AAA)},
    {VUMeter::styleClass, VUMeter::vu_overload, rgb(0xC83232), rgb(0xC83232)},
    {TabbedComponent::styleClass, TabbedComponent::tabSelectedLabelColor, rgb(0xFF9000), none},
    {TabbedComponent::styleClass, TabbedComponent::tabUnselectedLabelColor, rgb(0xAFA0A0), none},
    {TabbedComponent::styleClass, TabbedComponent::tabSelectedFillColor, rgb(0x0A0A0A), none},
    {TabbedComponent::styleClass, TabbedComponent::tabUnselectedOutlineColor, rgb(0xA0A0A0), none},
    {TabularizedTreeViewer::styleClass, TabularizedTreeViewer::togglebox_color, rgb(0xBEBEBE), rgb(0x505050)},
    {TabularizedTreeViewer::styleClass, TabularizedTreeViewer::toggleglyph_color, rgb(white), rgb(black)},
    {TabularizedTreeViewer::styleClass, TabularizedTreeViewer::toggleglyphhover_color, rgb(0xFF5A50), rgb(0xFF5A50)},
    {TabularizedTreeViewer::styleClass, TabularizedTreeViewer::connector_color, rgb(0xA0A0A0), rgb(0xA0A0A0)},
    // Must follow "labelfont": it is a copy of what the sheet answers for it here.
    {ToolTip::styleClass, ToolTip::datafont, labelFontCopy, labelFontCopy},
    {CompactPlot::styleClass, CompactPlot::plotAxis, rgb(0x505050), rgb(0x505050)},
    {CompactPlot::styleClass, CompactPlot::plotGradStart, rgb(0xFF9000), rgb(0xFF9000)},
    {CompactPlot::styleClass, CompactPlot::plotGradEnd, alpha(0xFF9000, 0.2f), alpha(0xFF9000, 0.2f)},
    {CompactPlot::styleClass, CompactPlot::plotLine, rgb(white), rgb(white)},
};
// clang-format on

juce::Colour opaque(uint32_t c) { return juce::Colour(0xFF000000u | c); }

// Walks every row of builtInValues from the top and writes the chosen column's cell into sheet;
// the top-down order is what lets a COPY_OF_LABELFONT row see the labelfont row above it.
void fill(StyleSheetBuiltInImpl &sheet, Value Row::*column)
{
    for (const auto &row : builtInValues)
    {
        // column is a pointer to member, so row.*column is either this row's dark cell or its
        // light cell.
        const auto &v = row.*column;
        // Each kind leads to exactly one setColour or setFont call, or to none for UNSET.
        switch (v.kind)
        {
        case Value::UNSET:
            break;
        case Value::RGB:
            // rgb(0x252528) is set as 0xFF252528.
            sheet.setColour(row.cls, row.prop, opaque(v.rgb));
            break;
        case Value::BRIGHTER:
            sheet.setColour(row.cls, row.prop, opaque(v.rgb).brighter(v.amount));
            break;
        case Value::DARKER:
            sheet.setColour(row.cls, row.prop, opaque(v.rgb).darker(v.amount));
            break;
        case Value::ALPHA:
            // withAlpha overwrites the full alpha that opaque set, so an ALPHA cell gets its
            // translucency from amount alone.
            sheet.setColour(row.cls, row.prop, opaque(v.rgb).withAlpha(v.amount));
            break;
        case Value::FONT_HEIGHT:
            sheet.setFont(row.cls, row.prop, fontOfHeight(v.amount));
            break;
        case Value::COPY_OF_LABELFONT:
            // Reads back from the same sheet, so for both skins the copy gets the height-13 font
            // that the BaseLabel labelfont row wrote.
            sheet.setFont(row.cls, row.prop,
                          sheet.getFont(BaseLabel::styleClass, BaseLabel::labelfont));
            break;
        }
    }
}
} // namespace

// Fills from the dark column; its none cells, such as the ToggleButton value, are left unwritten.
void DarkSheet::initialize() { fill(*this, &Row::dark); }
// Fills from the light column; its none cells, such as the JogUpDownButton fill and the
// TabbedComponent rows, are left unwritten.
void LightSheet::initialize() { fill(*this, &Row::light); }
} // namespace ovk::jucegui::style
