/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/style/StyleSheetBuiltInImpl.h"

#include "ovk/jucegui/style/Fonts.h"
#include "ovk/plugininfra/log.h"

namespace ovk::jucegui::style
{
namespace
{
// Looks up a value set on exactly this class and property, by name, ignoring inheritance. The
// optional holds a copy of the stored value.
template <typename Map> auto ownValue(const Map &m, const StyleSheet::Class &c,
                                      const StyleSheet::Property &p)
    -> std::optional<typename Map::mapped_type::mapped_type>
{
    if (auto cit = m.find(c.cname); cit != m.end())
        if (auto pit = cit->second.find(p.pname); pit != cit->second.end())
            return pit->second;
    return std::nullopt;
}

// Asks the sheet's own virtual lookup for each base, so a derived sheet's override
// takes part in the fallback too.
template <typename V, typename Map, typename Lookup>
std::optional<V> lookUp(const Map &m, const StyleSheet::Class &c, const StyleSheet::Property &p,
                        Lookup &&viaSheet)
{
    // A value set on the class itself wins. Otherwise bases are tried in declared order and the
    // first hit is returned. Because each base lookup recurses, a base's own ancestors are
    // searched before the next sibling base.
    if (auto v = ownValue(m, c, p))
        return v;
    auto bases = StyleSheet::inheritFromTo.find(c.cname);
    if (bases == StyleSheet::inheritFromTo.end())
        return std::nullopt;
    for (const auto &baseName : bases->second)
        if (auto v = viaSheet(StyleSheet::Class(baseName.c_str()), p))
            return v;
    return std::nullopt;
}
} // namespace

// True only for a colour set on this class itself; an inherited colour does not count.
bool StyleSheetBuiltInImpl::hasColour(const Class &c, const Property &p) const
{
    return ownValue(colours, c, p).has_value();
}

std::optional<juce::Colour> StyleSheetBuiltInImpl::getColourOptional(const Class &c,
                                                                     const Property &p) const
{
    return lookUp<juce::Colour>(colours, c, p, [this](const Class &b, const Property &q) {
        return getColourOptional(b, q);
    });
}

juce::Colour StyleSheetBuiltInImpl::getColour(const Class &c, const Property &p) const
{
    if (auto v = getColourOptional(c, p))
        return *v;
    // A missing colour is logged and drawn in red, never thrown, so a gap in a sheet shows on
    // screen without stopping painting.
    OVK_LOG("COLOUR Missing : {}::{}", c.cname, p.pname);
    return juce::Colours::red;
}

void StyleSheetBuiltInImpl::setColour(const Class &c, const Property &p, const juce::Colour &col)
{
    // Setting a colour again replaces the old value, and a class entry is created on first use.
    colours[c.cname].insert_or_assign(p.pname, col);
}

bool StyleSheetBuiltInImpl::hasFont(const Class &c, const Property &p) const
{
    return ownValue(fonts, c, p).has_value();
}

std::optional<juce::Font> StyleSheetBuiltInImpl::getFontOptional(const Class &c,
                                                                 const Property &p) const
{
    return lookUp<juce::Font>(fonts, c, p, [this](const Class &b, const Property &q) {
        return getFontOptional(b, q);
    });
}

juce::Font StyleSheetBuiltInImpl::getFont(const Class &c, const Property &p) const
{
    if (auto v = getFontOptional(c, p))
        return *v;
    OVK_LOG("FONT Missing : {}::{}", c.cname, p.pname);
    // A missing font falls back to a large 36-point italic so the gap is easy to see.
    return fontOfHeight(36, juce::Font::italic);
}

void StyleSheetBuiltInImpl::setFont(const Class &c, const Property &p, const juce::Font &f)
{
    fonts[c.cname].insert_or_assign(p.pname, f);
}

// Only fonts set directly on classes are replaced. Each keeps its height but takes the given
// typeface with no style flags, so bold or italic settings are lost.
void StyleSheetBuiltInImpl::replaceFontsWithTypeface(const juce::Typeface::Ptr &typeface)
{
    for (auto &[cls, props] : fonts)
        for (auto &[prop, font] : props)
            font = fontOfTypeface(typeface, font.getHeight());
}
} // namespace ovk::jucegui::style
