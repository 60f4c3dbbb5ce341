/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Input for the discrete controls' tests, handed to the handlers as JUCE would deliver
// it (JUCE also delivers it to disabled components).

#include "jucegui-test-support.h"

namespace ovk::jucegui::test
{
inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};

inline void press(juce::Component &c, juce::Point<float> p, juce::ModifierKeys mods = leftButton)
{
    c.mouseDown(mouseEvent(c, p, mods, 1, p));
}

inline void release(juce::Component &c, juce::Point<float> p, juce::ModifierKeys mods = leftButton)
{
    c.mouseUp(mouseEvent(c, p, mods, 1, p));
}

inline void click(juce::Component &c, juce::Point<float> p, juce::ModifierKeys mods = leftButton)
{
    press(c, p, mods);
    release(c, p, mods);
}

inline void drag(juce::Component &c, juce::Point<float> p)
{
    c.mouseDrag(mouseEvent(c, p, leftButton));
}

inline void scroll(juce::Component &c, float deltaY)
{
    c.mouseWheelMove(mouseEvent(c, {1.f, 1.f}), wheel(deltaY));
}

inline bool key(juce::Component &c, int code, juce::ModifierKeys mods = {})
{
    return c.keyPressed(juce::KeyPress(code, mods, 0));
}

/** Every item of a menu and its submenus, depth first, as JUCE iterates them. */
inline std::vector<juce::PopupMenu::Item *> allItems(juce::PopupMenu &m)
{
    std::vector<juce::PopupMenu::Item *> items;
    for (juce::PopupMenu::MenuItemIterator it(m, true); it.next();)
        items.push_back(&it.getItem());
    return items;
}

/** The first item whose text is t, searched through the submenus too. */
inline juce::PopupMenu::Item *itemNamed(juce::PopupMenu &m, const juce::String &t)
{
    for (auto *i : allItems(m))
        if (i->text == t && !i->isSectionHeader)
            return i;
    return nullptr;
}
} // namespace ovk::jucegui::test
