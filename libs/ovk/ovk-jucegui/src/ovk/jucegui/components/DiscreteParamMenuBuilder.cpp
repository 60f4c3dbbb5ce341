/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/DiscreteParamMenuBuilder.h"

#include <algorithm>
#include <iterator>

#include "ovk/jucegui/components/DiscreteParamEditor.h"

namespace ovk::jucegui::components
{
namespace
{
/**
 * What a chosen item does. The menu may be chosen long after it was built: the editor
 * may be gone, unbound, or showing another source, and the listed source may have been
 * destroyed (its address is only compared, never followed). Then nothing happens.
 */
void choose(const juce::Component::SafePointer<DiscreteParamEditor> &editor,
            const data::Discrete *listed, int value)
{
    // SafePointer gives null once the editor has been deleted, so a menu outliving its editor does
    // nothing.
    auto *e = editor.getComponent();
    // The editor must still be bound to exactly the listed source; after unbinding or rebinding to
    // another source the choice is dropped.
    if (e == nullptr || e->source == nullptr || e->source != listed)
        return;
    // setValueAsEdit clamps into the source's current range and wraps the change in one begin/end
    // gesture, so a value listed under an older, wider range lands on the nearer end.
    e->setValueAsEdit(value);
}

juce::PopupMenu::Item itemFor(const data::Discrete &d, int value, int current)
{
    // The label is the source's own name for this value, and the tick marks the value that was
    // current when the menu was built.
    juce::PopupMenu::Item item(juce::String::fromUTF8(d.getValueAsStringFor(value).c_str()));
    item.setTicked(value == current);
    return item;
}
} // namespace

// showMenuAsync returns at once and the menu runs on its own; each item carries its editor and
// listed source, so this builder need not live until an item is chosen.
void DiscreteParamMenuBuilder::showMenu(DiscreteParamEditor *editor)
{
    buildMenu(editor).showMenuAsync(createMenuOptions());
}

juce::PopupMenu DiscreteParamMenuBuilder::buildMenu(DiscreteParamEditor *editor)
{
    juce::PopupMenu menu;
    // With a null editor the menu keeps the default look and feel, and its items can never act
    // because their SafePointer stays null.
    if (editor)
        menu.setLookAndFeel(&editor->getLookAndFeel());

    // Without a source the menu is only an error header, with no items to choose.
    if (!data)
    {
        menu.addSectionHeader("ERROR: No discrete data");
    }
    else
    {
        menu.addSectionHeader(juce::String::fromUTF8(data->getLabel().c_str()));
        menu.addSeparator();
        // Only these two modes add items; the header and separator are shown either way.
        if (mode == MenuMode::LINEAR)
            populateLinearMenu(menu, editor);
        else if (mode == MenuMode::GROUP_LIST)
            populateGroupListMenu(menu, editor);
    }
    return menu;
}

void DiscreteParamMenuBuilder::populateLinearMenu(juce::PopupMenu &menu, DiscreteParamEditor *editor)
{
    if (!data)
        return;
    const int current = data->getValue();
    // Inclusive on both ends: min 0 and max 3 list four items, 0 to 3, and min above max lists
    // none.
    for (int i = data->getMin(); i <= data->getMax(); ++i)
    {
        auto item = itemFor(*data, i, current);
        // The editor is held as a SafePointer and the source by address, both copied into the
        // action, so choosing later does not read this builder.
        item.setAction([ed = juce::Component::SafePointer<DiscreteParamEditor>(editor),
                        listed = data, i] { choose(ed, listed, i); });
        menu.addItem(std::move(item));
    }
}

void DiscreteParamMenuBuilder::populateGroupListMenu(juce::PopupMenu &menu,
                                                     DiscreteParamEditor *editor)
{
    if (!data)
        return;
    const int current = data->getValue();
    // A submenu is collected for a run of consecutive entries that share a group name, and added
    // only when the run ends.
    juce::PopupMenu pending;
    std::string pendingName;
    bool pendingTicked{false};

    auto flushPending = [&] {
        // Nothing is added while no name is pending, so flushing before the first group or twice
        // in a row is harmless.
        if (!pendingName.empty())
            menu.addSubMenu(juce::String::fromUTF8(pendingName.c_str()), pending, true, nullptr,
                            pendingTicked);
        pending = {};
        pendingName.clear();
        pendingTicked = false;
    };

    // Groups come from consecutive runs: groups A, A, B, A give three submenus A, B and A, as a
    // name seen again after another group starts a new submenu.
    for (const auto &[value, group] : groupList)
    {
        auto item = itemFor(*data, value, current);
        // The source listed, not the builder, goes with the item: the builder may be
        // gone, or listing another source, by the time the item is chosen.
        item.setAction([ed = juce::Component::SafePointer<DiscreteParamEditor>(editor), listed = data,
                        value] { choose(ed, listed, value); });

        // An empty group name closes any open submenu and puts this item at top level between the
        // submenus.
        if (group.empty())
        {
            flushPending();
            menu.addItem(std::move(item));
            continue;
        }
        if (group != pendingName)
        {
            flushPending();
            pendingName = group;
        }
        // A submenu is ticked when any of its items is the current value.
        pendingTicked = pendingTicked || value == current;
        pending.addItem(std::move(item));
    }
    // The last run is still pending after the loop and is added here.
    flushPending();
}

int DiscreteParamMenuBuilder::jogFromValue(int from, int direction) const
{
    if (!data)
        return from;

    if (mode == MenuMode::LINEAR)
    {
        // Linear steps wrap to the far end rather than by modulo: with min 0 and max 3, from 3 by
        // +1 gives 0, and from 1 by -5 gives -4, which is below 0 and so becomes 3.
        const int r = from + direction;
        if (r < data->getMin())
            return data->getMax();
        if (r > data->getMax())
            return data->getMin();
        return r;
    }
    // Any other mode, or a zero step, leaves the value unchanged.
    if (mode != MenuMode::GROUP_LIST || direction == 0)
        return from;

    // Grouped menus step from the source's current value, not from `from`.
    if (groupList.empty())
        return direction < 0 ? data->getMax() : data->getMin();

    // Grouped stepping searches for the source's current value in groupList, taking the first
    // entry when it appears more than once.
    const int current = data->getValue();
    auto match = std::find_if(groupList.begin(), groupList.end(),
                              [current](const auto &entry) { return entry.first == current; });
    if (direction > 0)
    {
        // Stepping on from the last entry, or from a value not listed, goes to the source's
        // minimum rather than to the first listed entry.
        if (match == groupList.end() || std::next(match) == groupList.end())
            return data->getMin();
        return std::next(match)->first;
    }
    if (match == groupList.end())
        return data->getMax();
    // Stepping back from the first entry wraps to the last listed entry, while an unlisted value
    // goes to the source's maximum.
    if (match == groupList.begin())
        return groupList.back().first;
    return std::prev(match)->first;
}

bool HasDiscreteParamMenuBuilder::showInstalledMenu(DiscreteParamEditor &editor)
{
    if (!popupMenuBuilder)
        return false;
    // The builder is pointed at the editor's current source before each showing, so it follows
    // rebinding; an unbound editor gets the error-header menu.
    popupMenuBuilder->data = editor.source;
    popupMenuBuilder->showMenu(&editor);
    return true;
}
} // namespace ovk::jucegui::components
