/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The host's context-menu items for a parameter, from a host that describes
// its items from a script.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ovk/clap_juce_shim/menu_helper.h"

namespace
{
using namespace ovk::clap_juce_shim;

/** A host whose context menu adds the items `script` lists and records what it performs. */
struct MenuHost
{
    // Wires the host's callbacks to this object through host_data, so a MenuHost must stay where
    // it was built: a copy or move would keep pointing at the old object.
    explicit MenuHost(const char *extensionId) : extensionId(extensionId)
    {
        host.host_data = this;
        host.get_extension = [](const clap_host_t *h, const char *id) -> const void *
        {
            auto &self = *static_cast<MenuHost *>(h->host_data);
            // Answers only the id it was built with. A null extensionId stands for a host without
            // the extension, and setting it later simulates a host that has lost it.
            return self.extensionId && std::strcmp(id, self.extensionId) == 0 ? &self.ext : nullptr;
        };
        ext.populate = [](const clap_host_t *h, const clap_context_menu_target_t *target,
                          const clap_context_menu_builder_t *builder)
        {
            auto &self = *static_cast<MenuHost *>(h->host_data);
            // Kept so the tests can check that the menu was asked for the parameter: kind param,
            // id 500.
            self.populatedFor = *target;
            // Replays the script in order, passing each kind and record pointer unchanged, nulls
            // and unknown kinds included, so the helper sees exactly what a careless host might
            // send.
            for (const auto &[kind, item] : self.script)
                builder->add_item(builder, kind, item);
            return true;
        };
        ext.perform = [](const clap_host_t *h, const clap_context_menu_target_t *target, clap_id action)
        {
            // Records the target and the action id of each perform, in call order, so the ids 7
            // and 9 can be matched to the entries chosen.
            static_cast<MenuHost *>(h->host_data)->performed.push_back({*target, action});
            return true;
        };
    }

    const char *extensionId;
    clap_host_t host{};
    clap_host_context_menu_t ext{};
    // Pairs of item kind and record; the records are the file-level constants below, which outlive
    // every host.
    std::vector<std::pair<clap_context_menu_item_kind_t, const void *>> script;
    clap_context_menu_target_t populatedFor{};
    std::vector<std::pair<clap_context_menu_target_t, clap_id>> performed;
};

/** One line per item: "-" a separator, "#title", "label [x] (off)", "label >" with its sub-items indented. */
void describe(const juce::PopupMenu &menu, std::vector<std::string> &lines, const std::string &indent = "")
{
    // Walks one menu level and recurses into sub-menus with two more spaces of indent. A "More"
    // sub-menu holding Automate gives "More >" then "  Automate".
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto &item = it.getItem();
        std::string line = indent;
        if (item.isSeparator)
            line += "-";
        else if (item.isSectionHeader)
            line += "#" + item.text.toStdString();
        else
        {
            line += item.text.toStdString();
            if (item.isTicked)
                line += " [x]";
            if (!item.isEnabled)
                line += " (off)";
            if (item.subMenu)
                line += " >";
        }
        lines.push_back(line);
        if (item.subMenu)
            describe(*item.subMenu, lines, indent + "  ");
    }
}

std::vector<std::string> describe(const juce::PopupMenu &menu)
{
    std::vector<std::string> lines;
    describe(menu, lines);
    return lines;
}

// Records in the CLAP layouts: an entry is label, enabled, action id; a check entry adds checked
// before the id; a sub-menu and a title are label and enabled. The bypass label's escaped bytes
// must come through byte for byte.
const clap_context_menu_entry_t automate{"Automate", true, 7};
const clap_context_menu_entry_t learn{"MIDI Learn", false, 8};
const clap_context_menu_check_entry_t bypass{"Bypass \xC3\xBC", true, true, 9};
const clap_context_menu_submenu_t more{"More", false};
const clap_context_menu_item_title_t heading{"Host", true};
// An entry with a null label, which the helper drops.
const clap_context_menu_entry_t unlabelled{nullptr, true, 10};

using Script = std::vector<std::pair<clap_context_menu_item_kind_t, const void *>>;

TEST(MenuHelper, TurnsTheHostsItemsIntoMenuItemsAfterOneSeparator)
{
    struct Case
    {
        const char *name;
        Script script;
        std::vector<std::string> expected;
    };
    // The separator before the host's items appears only when at least one item survives. A script
    // that yields nothing, whether empty, all null or of an unknown kind, leaves the menu with the
    // editor's own item alone.
    const std::vector<Case> cases{
        {"one entry", {{CLAP_CONTEXT_MENU_ITEM_ENTRY, &automate}}, {"-", "Automate"}},
        {"no items: no separator", {}, {}},
        {"every kind",
         {{CLAP_CONTEXT_MENU_ITEM_TITLE, &heading},
          {CLAP_CONTEXT_MENU_ITEM_ENTRY, &learn},
          {CLAP_CONTEXT_MENU_ITEM_SEPARATOR, nullptr},
          {CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY, &bypass}},
         {"-", "#Host", "MIDI Learn (off)", "-", "Bypass \xC3\xBC [x]"}},
        {"a sub-menu, enabled whatever the host says",
         {{CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU, &more},
          {CLAP_CONTEXT_MENU_ITEM_ENTRY, &automate},
          {CLAP_CONTEXT_MENU_ITEM_ENTRY, &learn},
          {CLAP_CONTEXT_MENU_ITEM_END_SUBMENU, nullptr}},
         {"-", "More >", "  Automate", "  MIDI Learn (off)"}},
        {"an end with no sub-menu open is ignored",
         {{CLAP_CONTEXT_MENU_ITEM_END_SUBMENU, nullptr}, {CLAP_CONTEXT_MENU_ITEM_ENTRY, &automate}},
         {"-", "Automate"}},
        {"null records and labels are ignored",
         {{CLAP_CONTEXT_MENU_ITEM_ENTRY, nullptr},
          {CLAP_CONTEXT_MENU_ITEM_ENTRY, &unlabelled},
          {CLAP_CONTEXT_MENU_ITEM_TITLE, nullptr},
          {CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY, nullptr}},
         {}},
        {"a sub-menu without a label still nests",
         {{CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU, nullptr},
          {CLAP_CONTEXT_MENU_ITEM_ENTRY, &automate},
          {CLAP_CONTEXT_MENU_ITEM_END_SUBMENU, nullptr},
          {CLAP_CONTEXT_MENU_ITEM_ENTRY, &learn}},
         {"-", " >", "  Automate", "MIDI Learn (off)"}},
        {"a sub-menu left open is dropped",
         {{CLAP_CONTEXT_MENU_ITEM_ENTRY, &automate},
          {CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU, &more},
          {CLAP_CONTEXT_MENU_ITEM_ENTRY, &learn}},
         {"-", "Automate"}},
        {"an unknown kind is ignored", {{17, &automate}}, {}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        MenuHost host(CLAP_EXT_CONTEXT_MENU);
        host.script = c.script;
        // The editor's own items come first.
        juce::PopupMenu menu;
        menu.addItem("Own item", [] {});
        // 500 is the parameter id the host is asked about; the expected lines get the pre-existing
        // "Own item" in front.
        populateMenuForClapParam(menu, 500, &host.host);
        auto expected = c.expected;
        expected.insert(expected.begin(), "Own item");
        EXPECT_EQ(describe(menu), expected);
        EXPECT_EQ(host.populatedFor.kind, uint32_t(CLAP_CONTEXT_MENU_TARGET_KIND_PARAM));
        EXPECT_EQ(host.populatedFor.id, 500u);
    }
}

TEST(MenuHelper, ChoosingAnEntryAsksTheHostToPerformItForTheParameter)
{
    // Each extension id the host may offer, so the helper must find the menu extension under
    // either.
    for (const char *id : {CLAP_EXT_CONTEXT_MENU, CLAP_EXT_CONTEXT_MENU_COMPAT})
    {
        SCOPED_TRACE(id);
        MenuHost host(id);
        host.script = {{CLAP_CONTEXT_MENU_ITEM_ENTRY, &automate}, {CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY, &bypass}};
        juce::PopupMenu menu;
        menu.addItem("Own item", [] {});
        populateMenuForClapParam(menu, 500, &host.host);
        std::vector<std::function<void()>> actions;
        // Gathers the actions of the host's items in menu order: Automate (7), then Bypass (9).
        // The editor's own item is skipped by its text.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().action && it.getItem().text != "Own item")
                actions.push_back(it.getItem().action);
        ASSERT_EQ(actions.size(), 2u);
        for (auto &action : actions)
            action();
        ASSERT_EQ(host.performed.size(), 2u);
        EXPECT_EQ(host.performed[0].first.kind, uint32_t(CLAP_CONTEXT_MENU_TARGET_KIND_PARAM));
        EXPECT_EQ(host.performed[0].first.id, 500u);
        EXPECT_EQ(host.performed[0].second, 7u);
        EXPECT_EQ(host.performed[1].second, 9u);

        // A host that has meanwhile lost the extension is asked nothing.
        host.extensionId = nullptr;
        // The count stays at 2 only if the action asks the host for the extension again when run,
        // instead of keeping what populate found.
        actions[0]();
        EXPECT_EQ(host.performed.size(), 2u);
    }
}

TEST(MenuHelper, LeavesTheMenuAloneWithoutHostOrExtension)
{
    // Get_extension returns null for any id here. The second call passes no host at all; neither
    // call may add the separator.
    MenuHost host(nullptr);
    host.script = {{CLAP_CONTEXT_MENU_ITEM_ENTRY, &automate}};
    juce::PopupMenu menu;
    menu.addItem("Own item", [] {});
    populateMenuForClapParam(menu, 500, &host.host);
    populateMenuForClapParam(menu, 500, nullptr);
    EXPECT_EQ(describe(menu), std::vector<std::string>{"Own item"});
}

TEST(MenuHelper, SupportsExactlyTheKindsItHandles)
{
    // Checks kinds 0 to 7. Those numbered up to the title kind count as handled, so this relies on
    // the title being the highest kind the helper handles. The builder is null, so the answer can
    // come from the kind alone.
    for (clap_context_menu_item_kind_t kind = 0; kind < 8; ++kind)
        EXPECT_EQ(mhSupports(nullptr, kind), kind <= CLAP_CONTEXT_MENU_ITEM_TITLE) << kind;
}
} // namespace
