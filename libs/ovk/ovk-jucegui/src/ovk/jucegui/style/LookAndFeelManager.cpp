/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/style/LookAndFeelManager.h"

#include "ovk/jucegui/components/BaseStyles.h"
#include "ovk/jucegui/style/Fonts.h"
#include "ovk/jucegui/style/StyleConsumer.h"

namespace ovk::jucegui::style
{
// A deliberately odd face: it is replaced by the sheet's menu font right after
// creation, so seeing it on screen means no sheet reached the menus.
LookAndFeelManager::OVKJGLookAndFeel::OVKJGLookAndFeel()
    : menuFont(fontOfTypefaceName("Comic Sans MS", "", 18))
{
}

void LookAndFeelManager::OVKJGLookAndFeel::drawPopupMenuBackgroundWithOptions(
    juce::Graphics &g, int width, int height, const juce::PopupMenu::Options &)
{
    // The background is filled first so the outline drawn next sits on top of it along the menu's
    // outer pixel row and column.
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    // The outline uses the menu text colour at 60% alpha, so it follows whatever applyStyleSheet
    // last set for textColourId.
    g.setColour(findColour(juce::PopupMenu::textColourId).withAlpha(0.6f));
    g.drawRect(0, 0, width, height, 1);
}

// The look-and-feel lives in a shared_ptr owned here, while the component only receives a raw
// pointer. The manager must therefore outlive that attachment.
LookAndFeelManager::LookAndFeelManager(juce::Component *c)
    : lnf(std::make_shared<OVKJGLookAndFeel>())
{
    c->setLookAndFeel(lnf.get());
    // The sheet is applied only when the component is a StyleConsumer and style() finds a sheet on
    // it or above it. Otherwise the menus keep the constructor's font and the LookAndFeel_V4
    // colours until applyStyleSheet is called directly.
    if (auto *sc = dynamic_cast<StyleConsumer *>(c))
        if (auto sheet = sc->style())
            applyStyleSheet(sheet);
}

void LookAndFeelManager::applyStyleSheet(const std::shared_ptr<StyleSheet> &sheet)
{
    using pm = components::base_styles::PopupMenu;
    const auto &cls = pm::styleClass;
    // Fully transparent black; any colour with zero alpha would serve.
    const auto clear = juce::Colours::black.withAlpha(0.f);

    lnf->setColour(juce::PopupMenu::backgroundColourId, sheet->getColour(cls, pm::background));
    lnf->setColour(juce::PopupMenu::textColourId, sheet->getColour(cls, pm::labelcolor));
    // Section headers reuse the label colour, so headers and items look the same.
    lnf->setColour(juce::PopupMenu::headerTextColourId, sheet->getColour(cls, pm::labelcolor));
    lnf->setColour(juce::PopupMenu::highlightedBackgroundColourId,
                   sheet->getColour(cls, pm::hightlightbackground));
    lnf->setColour(juce::PopupMenu::highlightedTextColourId,
                   sheet->getColour(cls, pm::hightlighttextcolor));
    // The tab backgrounds and outlines are made invisible so tabbed components show whatever is
    // painted behind them.
    lnf->setColour(juce::TabbedComponent::backgroundColourId, clear);
    lnf->setColour(juce::TabbedComponent::outlineColourId, clear);
    lnf->setColour(juce::TabbedButtonBar::tabOutlineColourId, clear);
    // getPopupMenuFont returns this member, so menus opened after this call use the sheet's font.
    lnf->menuFont = sheet->getFont(cls, pm::menufont);
}
} // namespace ovk::jucegui::style
