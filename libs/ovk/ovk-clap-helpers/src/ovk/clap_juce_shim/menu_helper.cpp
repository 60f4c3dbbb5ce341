/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/clap_juce_shim/menu_helper.h"

#include <deque>
#include <memory>
#include <string>

namespace ovk::clap_juce_shim
{
namespace
{
/** The context behind the builder, for one call of populateMenuForClapParam. */
struct MenuBuilderState
{
    // The menu being filled is the last; the first is the caller's.
    std::deque<juce::PopupMenu *> menuStack;
    // The sub-menus being described, owned until they are added to their parent.
    std::deque<std::unique_ptr<juce::PopupMenu>> openSubmenus;
    // One label per open sub-menu, in the same order as `openSubmenus`; it is kept until the
    // matching end, when the sub-menu is added under it.
    std::deque<std::string> submenuLabels;
    const clap_host_t *host;
    clap_id paramId;
    // Starts true so that a separator comes before the first usable item only; a host that adds
    // nothing leaves the caller's menu untouched.
    bool separatorPending{true};
};

// Both `populate` and every `perform` name the same parameter target.
clap_context_menu_target_t paramTarget(clap_id paramId) { return {CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, paramId}; }

// Goes into the innermost open menu. The callback captures host, parameter and action by value,
// never `state`, which lives only for one `populateMenuForClapParam` call.
void addEntry(MenuBuilderState &state, const char *label, bool enabled, bool checked, clap_id actionId)
{
    state.menuStack.back()->addItem(juce::String::fromUTF8(label), enabled, checked,
                                    [host = state.host, paramId = state.paramId, actionId]
                                    {
                                        // Looked up again: the menu closes long after it was built.
                                        if (auto *ext = mhGetExt(host))
                                        {
                                            const auto target = paramTarget(paramId);
                                            ext->perform(host, &target, actionId);
                                        }
                                    });
}

// Needs an open sub-menu, which `usable` checks. The sub-menu is popped off the stack first, so
// `back()` is then its parent. For example, begin "A", entry, end puts the entry in A, then adds A
// to the caller's menu.
void endSubmenu(MenuBuilderState &state)
{
    auto submenu = std::move(state.openSubmenus.back());
    state.openSubmenus.pop_back();
    state.menuStack.pop_back();
    state.menuStack.back()->addSubMenu(juce::String::fromUTF8(state.submenuLabels.back().c_str()), *submenu, true);
    state.submenuLabels.pop_back();
}

/** Whether the item would become something in the menu; null records and labels do not. */
bool usable(const MenuBuilderState &state, clap_context_menu_item_kind_t kind, const void *item)
{
    // Items judged unusable are skipped before the pending separator is spent, so a host sending
    // only null records adds no separator.
    switch (kind)
    {
    case CLAP_CONTEXT_MENU_ITEM_ENTRY:
        return item && static_cast<const clap_context_menu_entry_t *>(item)->label;
    case CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY:
        return item && static_cast<const clap_context_menu_check_entry_t *>(item)->label;
    case CLAP_CONTEXT_MENU_ITEM_SEPARATOR:
    // Opened even without a label, so that its end closes it and not its parent.
    case CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU:
        return true;
    case CLAP_CONTEXT_MENU_ITEM_END_SUBMENU:
        // An end with nothing open is ignored, so a stray end can never pop the caller's own menu.
        return !state.openSubmenus.empty();
    case CLAP_CONTEXT_MENU_ITEM_TITLE:
        return item && static_cast<const clap_context_menu_item_title_t *>(item)->title;
    // Unknown kinds are dropped; `mhAddItem` still answers true for them.
    default:
        return false;
    }
}
} // namespace

const clap_host_context_menu_t *mhGetExt(const clap_host_t *host)
{
    if (!host || !host->get_extension)
        return nullptr;
    // The final id wins when the host answers to both.
    for (const char *id : {CLAP_EXT_CONTEXT_MENU, CLAP_EXT_CONTEXT_MENU_COMPAT})
        if (auto *ext = static_cast<const clap_host_context_menu_t *>(host->get_extension(host, id)))
            return ext;
    return nullptr;
}

void populateMenuForClapParam(juce::PopupMenu &menu, clap_id paramId, const clap_host_t *host)
{
    auto *ext = mhGetExt(host);
    // Without `populate` the menu stays as it was, separator included.
    if (!ext || !ext->populate)
        return;
    MenuBuilderState state;
    state.menuStack.push_back(&menu);
    state.host = host;
    state.paramId = paramId;
    // The builder's context points at this stack object, which is only valid until `populate`
    // returns.
    const clap_context_menu_builder_t builder{&state, mhAddItem, mhSupports};
    const auto target = paramTarget(paramId);
    ext->populate(host, &target, &builder);
    // Sub-menus the host left open are dropped with the state.
}

bool mhAddItem(const clap_context_menu_builder_t *builder, clap_context_menu_item_kind_t kind, const void *item)
{
    auto &state = *static_cast<MenuBuilderState *>(builder->ctx);
    // True even for a skipped item, so the host goes on describing the rest.
    if (!usable(state, kind, item))
        return true;
    if (state.separatorPending)
    {
        state.menuStack.back()->addSeparator();
        state.separatorPending = false;
    }
    // Taken after the separator and before any begin, so a sub-menu's entries go into the sub-menu
    // while its begin item itself touches only the stack.
    auto &menu = *state.menuStack.back();
    switch (kind)
    {
    case CLAP_CONTEXT_MENU_ITEM_ENTRY:
    {
        const auto &entry = *static_cast<const clap_context_menu_entry_t *>(item);
        addEntry(state, entry.label, entry.is_enabled, false, entry.action_id);
        break;
    }
    case CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY:
    {
        const auto &entry = *static_cast<const clap_context_menu_check_entry_t *>(item);
        addEntry(state, entry.label, entry.is_enabled, entry.is_checked, entry.action_id);
        break;
    }
    case CLAP_CONTEXT_MENU_ITEM_SEPARATOR:
        menu.addSeparator();
        break;
    case CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU:
    {
        const auto *submenu = static_cast<const clap_context_menu_submenu_t *>(item);
        state.submenuLabels.emplace_back(submenu && submenu->label ? submenu->label : "");
        state.openSubmenus.push_back(std::make_unique<juce::PopupMenu>());
        state.menuStack.push_back(state.openSubmenus.back().get());
        break;
    }
    case CLAP_CONTEXT_MENU_ITEM_END_SUBMENU:
        endSubmenu(state);
        break;
    case CLAP_CONTEXT_MENU_ITEM_TITLE:
        menu.addSectionHeader(juce::String::fromUTF8(static_cast<const clap_context_menu_item_title_t *>(item)->title));
        break;
    }
    return true;
}

bool mhSupports(const clap_context_menu_builder_t *, clap_context_menu_item_kind_t kind)
{
    // Relies on the item kinds being numbered from entry up to title, with title last.
    return kind <= CLAP_CONTEXT_MENU_ITEM_TITLE;
}
} // namespace ovk::clap_juce_shim
