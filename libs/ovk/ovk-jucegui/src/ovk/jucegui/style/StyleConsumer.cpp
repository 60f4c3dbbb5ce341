/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/style/StyleConsumer.h"

#include "ovk/jucegui/style/Fonts.h"
#include "ovk/jucegui/style/NearestConsumers.h"

namespace ovk::jucegui::style
{
std::shared_ptr<StyleSheet> StyleConsumer::style()
{
    // A held sheet always wins; the parent walk below runs only while none is held.
    if (stylep)
        return stylep;
    auto *self = dynamic_cast<juce::Component *>(this);
    if (!self)
        return stylep;
    // Ancestors that are not StyleConsumers are skipped. Each consumer found resolves its own
    // sheet through this same method, so one call can fill the empty sheets all the way up the
    // chain.
    for (auto *p = self->getParentComponent(); p; p = p->getParentComponent())
    {
        auto *sc = dynamic_cast<StyleConsumer *>(p);
        if (!sc)
            continue;
        stylep = sc->style();
        if (stylep)
        {
            // onStyleChanged fires only when a sheet was actually adopted. If nothing above has a
            // sheet, stylep stays empty and the search repeats at the next lookup.
            onStyleChanged();
            break;
        }
    }
    return stylep;
}

void StyleConsumer::setStyle(const std::shared_ptr<StyleSheet> &sheet)
{
    stylep = sheet;
    onStyleChanged();
    if (auto *self = dynamic_cast<juce::Component *>(this))
    {
        forNearestConsumersBelow<StyleConsumer>(*self, [&sheet](StyleConsumer &c) { c.setStyle(sheet); });
        if (self->isShowing())
            self->repaint();
    }
}

void StyleConsumer::setCustomClass(const StyleSheet::Class &c)
{
    customClass = c;
    onStyleChanged();
}

const StyleSheet::Class &StyleConsumer::lookupClass() const
{
    // An all-zero customClass, which is the default, means no custom class was set, so lookups use
    // the class given at construction.
    return customClass.cname[0] != 0 ? customClass : styleClass;
}

juce::Colour StyleConsumer::getColour(const StyleSheet::Property &p)
{
    auto s = style();
    // Opaque red makes a component that never found a sheet stand out on screen.
    return s ? s->getColour(lookupClass(), p) : juce::Colours::red;
}

juce::Font StyleConsumer::getFont(const StyleSheet::Property &p)
{
    auto s = style();
    return s ? s->getFont(lookupClass(), p) : fontOfHeight(1);
}

void StyleConsumer::notifyOnStyleChanged()
{
    onStyleChanged();
    if (auto *self = dynamic_cast<juce::Component *>(this))
    {
        // Only direct children are notified, and their onStyleChanged is called without this
        // method, so grandchildren hear nothing.
        for (auto *child : self->getChildren())
            if (auto *sc = dynamic_cast<StyleConsumer *>(child))
                sc->onStyleChanged();
        if (self->isShowing())
            self->repaint();
    }
}
} // namespace ovk::jucegui::style
