/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "gallery-entries.h"

#include "ovk/jucegui/components/GlyphPainter.h"
#include "ovk/jucegui/components/Label.h"
#include "ovk/jucegui/components/RuledLabel.h"
#include "ovk/jucegui/components/ToolTip.h"
#include "ovk/jucegui/components/VUMeter.h"

namespace ovk::jucegui::gallery
{
namespace
{
using namespace components;

std::unique_ptr<juce::Component> label(KeepAlive &)
{
    auto l = std::make_unique<Label>();
    l->setText("Retrigger");
    return l;
}

std::unique_ptr<juce::Component> wrappedLabel(KeepAlive &)
{
    auto l = std::make_unique<Label>();
    l->isMultiline = true;
    l->justification = juce::Justification::topLeft;
    l->setText("A longer text that wraps over several lines of the label.");
    return l;
}

std::unique_ptr<juce::Component> ruledLabel(KeepAlive &)
{
    auto l = std::make_unique<RuledLabel>();
    l->setText("To Filter 1");
    return l;
}

std::unique_ptr<juce::Component> meter(VUMeter::Direction d, float left, float right)
{
    auto m = std::make_unique<VUMeter>(d);
    m->levelL = left;
    m->levelR = right;
    return m;
}

std::unique_ptr<juce::Component> toolTip(KeepAlive &)
{
    auto t = std::make_unique<ToolTip>();
    t->tooltipTitle = "Cutoff";
    ToolTip::Row value;
    value.leftAlignText = "1.25 kHz";
    ToolTip::Row routed;
    routed.rowLeadingGlyph = GlyphPainter::POWER;
    routed.leftAlignText = "Filter 1";
    routed.rightAlignText = "-6.0 dB";
    routed.rightUsesDataFont = true;
    t->tooltipData = {value, routed};
    return t;
}
} // namespace

std::vector<Entry> controlEntries()
{
    return {
        {"Label", 120, 24, label},
        {"Label, wrapped", 150, 60, wrappedLabel},
        {"RuledLabel", 180, 20, ruledLabel},
        {"VUMeter, horizontal", 180, 20,
         [](KeepAlive &) { return meter(VUMeter::HORIZONTAL, 0.5f, 1.6f); }},
        {"VUMeter, vertical", 24, 90,
         [](KeepAlive &) { return meter(VUMeter::VERTICAL, 0.3f, 1.2f); }},
        {"ToolTip", 150, 70, toolTip},
        {"GlyphPainter", 24, 24,
         [](KeepAlive &) { return std::make_unique<GlyphPainter>(GlyphPainter::POWER); }},
    };
}
} // namespace ovk::jucegui::gallery
