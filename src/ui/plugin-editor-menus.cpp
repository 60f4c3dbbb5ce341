/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <cmath>

#include "ovk/plugininfra/log.h"
#include "ovk/plugininfra/misc_platform.h"

#include "ui/filter-panel.h"
#include "ui/plugin-editor.h"
#include "ui/routing-panel.h"
#include "ui/steplfo-panel.h"

namespace quorvel::plenna
{
// Zero until the debug log is first switched on. After that, toggleDebug moves it between 1 (on)
// and -1 (off), so only the first switch allocates a console, and the menu ticks its item while
// the value is above zero.
int32_t debugLevel{0};
}

namespace quorvel::plenna::ui
{
namespace
{
// Fixed addresses: nothing from a patch or the user ever reaches the browser launcher.
constexpr const char *manualUrl = "https://quorvel.org/plenna/manual";
constexpr const char *sourceUrl = "https://quorvel.org/plenna/source";

using Safe = juce::Component::SafePointer<PluginEditor>;

/** An action that does nothing once the editor is gone. */
template <typename F> std::function<void()> whileAlive(PluginEditor *e, F f)
{
    // The SafePointer becomes null once the editor has been deleted, so a menu item chosen after
    // that does nothing instead of calling into a freed editor.
    return [safe = Safe(e), f] {
        if (auto *ed = safe.getComponent())
            f(*ed);
    };
}

// Builds one submenu per factory category, in the order of factoryPatchNames. Each item loads its
// category and file into the patch copy through the preset manager.
juce::PopupMenu factoryMenu(PluginEditor &ed)
{
    juce::PopupMenu m;
    for (const auto &[category, files] : ed.presetManager->factoryPatchNames)
    {
        juce::PopupMenu sub;
        for (const auto &file : files)
        {
            // The shown name is the file name up to its first ".plenx", so "Warm.plenx" shows as
            // "Warm". With no such text, find returns npos and the whole name is shown.
            const auto shown = file.substr(0, file.find(".plenx"));
            // category and file are captured by value because the popup is shown asynchronously,
            // and the loop's references are gone by the time an item is chosen.
            sub.addItem(juce::String::fromUTF8(shown.c_str()), [&ed, category, file] {
                ed.presetManager->loadFactoryPreset(ed.patchCopy, ed.mainToAudio, ed.names, category,
                                                    file);
            });
        }
        m.addSubMenu(juce::String::fromUTF8(category.c_str()), sub);
    }
    return m;
}

// Top-level user patches become direct items, and each run of consecutive files in one subfolder
// becomes a submenu named by that folder. For "a.plenx", "bass/x.plenx", "bass/y.plenx",
// "pad/z.plenx" the menu is a, a separator, bass with x and y, then pad with z. The grouping
// follows the order of userPatches.
juce::PopupMenu userMenu(PluginEditor &ed)
{
    juce::PopupMenu m, folderMenu;
    std::filesystem::path currentFolder;
    // Adds the collected folder items as a submenu only if there are any, then starts an empty
    // one. The call made when the first folder begins therefore adds nothing.
    auto closeFolder = [&] {
        if (folderMenu.getNumItems() > 0)
            m.addSubMenu(juce::String::fromUTF8(currentFolder.generic_string().c_str()), folderMenu);
        folderMenu = juce::PopupMenu();
    };
    for (const auto &rel : ed.presetManager->userPatches)
    {
        const auto folder = rel.parent_path();
        // The item keeps only the relative path; the full path is rebuilt from userPatchesPath
        // when the item is chosen.
        auto load = [&ed, rel] {
            ed.presetManager->loadUserPresetDirect(ed.patchCopy, ed.mainToAudio, ed.names,
                                                   ed.presetManager->userPatchesPath / rel);
        };
        const auto shown = juce::String::fromUTF8(rel.stem().string().c_str());
        if (folder.empty())
        {
            m.addItem(shown, load);
            continue;
        }
        if (folder != currentFolder)
        {
            // A separator goes in only on the move from top-level items to the first folder; later
            // folder changes add none.
            if (currentFolder.empty())
                m.addSeparator();
            closeFolder();
            currentFolder = folder;
        }
        folderMenu.addItem(shown, load);
    }
    // The last folder's items are still pending after the loop and are added here.
    if (!currentFolder.empty())
        closeFolder();
    return m;
}

// One item of an action menu. An empty action stands for a separator, and its name is then not
// shown.
struct NamedAction
{
    const char *name;
    std::function<void(PluginEditor &)> action;
};

juce::PopupMenu actionMenu(PluginEditor &ed, const std::vector<NamedAction> &items)
{
    juce::PopupMenu m;
    for (const auto &it : items)
    {
        // Each real action is wrapped in whileAlive, so the panel calls it makes run only while
        // the editor exists.
        if (!it.action)
            m.addSeparator();
        else
            m.addItem(it.name, whileAlive(&ed, it.action));
    }
    return m;
}

// Each item resets one part of a panel. Index 0 and 1 are the two filter panels and the two step
// LFO panels.
juce::PopupMenu resetMenu(PluginEditor &ed)
{
    return actionMenu(ed, {
                              {"Filter 1", [](auto &e) { e.filterPanels[0]->resetFilter(); }},
                              {"Filter 2", [](auto &e) { e.filterPanels[1]->resetFilter(); }},
                              {"-", {}},
                              {"LFO 1 Steps", [](auto &e) { e.stepLfoPanels[0]->resetSteps(); }},
                              {"LFO 1 Routes", [](auto &e) { e.stepLfoPanels[0]->resetRoutes(); }},
                              {"LFO 2 Steps", [](auto &e) { e.stepLfoPanels[1]->resetSteps(); }},
                              {"LFO 2 Routes", [](auto &e) { e.stepLfoPanels[1]->resetRoutes(); }},
                          });
}

juce::PopupMenu randomizeMenu(PluginEditor &ed)
{
    return actionMenu(
        ed, {
                {"Filter 1", [](auto &e) { e.filterPanels[0]->randomize(); }},
                {"Filter 2", [](auto &e) { e.filterPanels[1]->randomize(); }},
                {"-", {}},
                {"LFO 1 Steps", [](auto &e) { e.stepLfoPanels[0]->randomizeSteps(); }},
                {"LFO 1 Routes", [](auto &e) { e.stepLfoPanels[0]->randomizeRoutes(); }},
                {"LFO 2 Steps", [](auto &e) { e.stepLfoPanels[1]->randomizeSteps(); }},
                {"LFO 2 Routes", [](auto &e) { e.stepLfoPanels[1]->randomizeRoutes(); }},
                {"-", {}},
                {"Main", [](auto &e) { e.routingPanel->randomize(); }},
                {"-", {}},
                {"Everything",
                 [](auto &e) {
                     // Runs the same steps as the single items above, in their order: both
                     // filters, both LFOs' steps and routes, then the routing panel.
                     e.filterPanels[0]->randomize();
                     e.filterPanels[1]->randomize();
                     e.stepLfoPanels[0]->randomizeSteps();
                     e.stepLfoPanels[0]->randomizeRoutes();
                     e.stepLfoPanels[1]->randomizeSteps();
                     e.stepLfoPanels[1]->randomizeRoutes();
                     e.routingPanel->randomize();
                 }},
            });
}

// Zoom, graphics and skin choices. Each writes its choice to the user defaults, which the editor
// constructor reads again at the next start.
juce::PopupMenu userInterfaceMenu(PluginEditor &ed)
{
    juce::PopupMenu m;
    for (int z : PluginEditor::zoomChoices)
    {
        // A zoom choice is ticked when the current factor is within 2 percentage points of it. For
        // example, a factor of 1.249 ticks 125, so float rounding of the stored factor does not
        // untick the item.
        const bool ticked = std::fabs(100.f * ed.zoomFactor - (float)z) < 2.f;
        m.addItem("Zoom " + juce::String(z) + "%", true, ticked,
                  whileAlive(&ed, [z](PluginEditor &e) { e.setZoomFactor((float)z * 0.01f); }));
    }
    m.addSeparator();
    // readMenuDefault limits the stored value to 0, 1 or 2, matching the three names below.
    const int graphics = ed.readMenuDefault(Defaults::useLowCpuGraphics);
    static constexpr const char *graphicsNames[]{"Full", "Reduced", "Minimal"};
    for (int mode = 0; mode < 3; ++mode)
        m.addItem(juce::String("Use ") + graphicsNames[mode] + " Graphics", true, graphics == mode,
                  whileAlive(&ed, [mode](PluginEditor &e) {
                      e.defaultsProvider->updateUserDefaultValue(Defaults::useLowCpuGraphics, mode);
                      // Kept on the editor as well as in the defaults; the panels then redo their
                      // enablement for the new mode before the repaint.
                      e.graphicsMode = mode;
                      e.resetEnablement();
                      e.repaint();
                  }));
    m.addSeparator();
    const bool light = ed.readMenuDefault(Defaults::useLightSkin) != 0;
    for (int skin = 0; skin < 2; ++skin)
        m.addItem(skin ? "Light Mode" : "Dark Mode", true, light == (skin != 0),
                  whileAlive(&ed, [skin](PluginEditor &e) {
                      e.defaultsProvider->updateUserDefaultValue(Defaults::useLightSkin, skin);
                      // setSkinFromDefaults reads the value just stored, so the update must come
                      // first.
                      e.setSkinFromDefaults();
                  }));
    m.addSeparator();
    // The tick shows the state when the menu is built, which happens anew for each popup.
    m.addItem("Activate Debug Log", true, debugLevel > 0,
              whileAlive(&ed, [](PluginEditor &) { PluginEditor::toggleDebug(); }));
    return m;
}
} // namespace

// The three filter configuration display modes are stored under modelConfigMode as 0, 1 and 2, the
// index into names. Choosing one saves it and makes the panels redo their enablement.
juce::PopupMenu PluginEditor::configDisplayMenu()
{
    juce::PopupMenu m;
    const int mode = readMenuDefault(Defaults::modelConfigMode);
    static constexpr const char *names[]{"Single List", "Four-Way, Always On",
                                         "Four-Way, Hide Unused"};
    for (int i = 0; i < 3; ++i)
        m.addItem(names[i], true, mode == i, [this, i] {
            defaultsProvider->updateUserDefaultValue(Defaults::modelConfigMode, i);
            resetEnablement();
        });
    return m;
}

// Built anew every time the preset button asks for a popup, so preset lists, ticks and the debug
// state reflect the moment it opens.
juce::PopupMenu PluginEditor::mainMenu()
{
    juce::PopupMenu m;
    m.addSectionHeader("Main Menu");
    m.addSeparator();
    m.addSubMenu("Factory Presets", factoryMenu(*this));
    m.addSubMenu("User Presets", userMenu(*this));
    m.addSeparator();
    m.addItem("Reset to Init", whileAlive(this, [](PluginEditor &e) {
                  // Init goes through the preset manager like any other load, handing over the
                  // patch copy, engine ring and name store.
                  e.presetManager->loadInit(e.patchCopy, e.mainToAudio, e.names);
              }));
    m.addSubMenu("Reset", resetMenu(*this));
    m.addSubMenu("Randomize", randomizeMenu(*this));
    m.addSeparator();
    m.addItem("Load Patch", whileAlive(this, [](PluginEditor &e) { e.doLoadPatch(); }));
    m.addItem("Save Patch", whileAlive(this, [](PluginEditor &e) { e.doSavePatch(); }));
    m.addSeparator();
    m.addSubMenu("User Interface", userInterfaceMenu(*this));
    m.addSubMenu("Filter Configuration", configDisplayMenu());
    m.addSeparator();
    m.addItem("Read the Manual", [] { juce::URL(manualUrl).launchInDefaultBrowser(); });
    m.addItem("Get the Source", [] { juce::URL(sourceUrl).launchInDefaultBrowser(); });
    return m;
}

void PluginEditor::showPresetPopup()
{
    // The popup opens asynchronously with the editor as parent; the destructor dismisses any popup
    // still open.
    mainMenu().showMenuAsync(juce::PopupMenu::Options().withParentComponent(this));
}

bool PluginEditor::toggleDebug()
{
    if (debugLevel == 0)
        ovk::plugininfra::misc_platform::allocateConsole();
    // Yields 1 from 0 or -1, and -1 from 1. The return value is true when the log is now active.
    debugLevel = debugLevel < 1 ? 1 : -1;
    PLENNA_LOG("Started debug session");
    PLENNA_LOG("If you are on windows and you close this window it may end your entire session");
    return debugLevel > 0;
}

// Exchanges the two filters' cutoff, resonance, morph, pan and active values, plus their models
// and configurations. Each value goes to the engine as a complete begin, edit, end gesture. With
// withModulation, the step LFOs' route amounts to filter 1 and filter 2 also trade places.
void PluginEditor::swapFilters(bool withModulation)
{
    auto edit = [this](Param &p) {
        pushToAudio(Engine::MainToAudioMsg::GESTURE_BEGIN, p.meta.id);
        pushToAudio(Engine::MainToAudioMsg::EDIT_PARAM, p.meta.id, p.value);
        pushToAudio(Engine::MainToAudioMsg::GESTURE_END, p.meta.id);
    };
    // Both parameters are edited only after the exchange, so the engine receives the final value
    // of each.
    auto swapAndEdit = [&edit](Param &a, Param &b) {
        const float va = a.value;
        a.value = (float)b.value;
        b.value = va;
        edit(a);
        edit(b);
    };

    auto &f1 = patchCopy.filterNodes[0];
    auto &f2 = patchCopy.filterNodes[1];
    for (auto member : {&Patch::FilterNode::cutoff, &Patch::FilterNode::resonance,
                        &Patch::FilterNode::morph, &Patch::FilterNode::pan,
                        &Patch::FilterNode::active})
        swapAndEdit(f1.*member, f2.*member);

    // Models and configurations are only queued here; the single flush at the end covers them
    // along with every parameter edit.
    std::swap(f1.filterModel, f2.filterModel);
    std::swap(f1.filterConfig, f2.filterConfig);
    queueFilterSetup(0);
    queueFilterSetup(1);

    if (withModulation)
    {
        using M = Patch::MorphTargetMixin;
        // Every step LFO swaps its four pairs, so a route that drove filter 1's cutoff now drives
        // filter 2's.
        for (auto &lfo : patchCopy.stepLfoNodes)
            for (auto [a, b] : {std::pair{&M::toF1Cutoff, &M::toF2Cutoff},
                                std::pair{&M::toF1Resonance, &M::toF2Resonance},
                                std::pair{&M::toF1Morph, &M::toF2Morph},
                                std::pair{&M::toF1Pan, &M::toF2Pan}})
                swapAndEdit(lfo.*a, lfo.*b);
    }

    requestParamsFlush();
    // Enablement follows the models, which have just moved between the filters.
    resetEnablement();
    repaint();
}
} // namespace quorvel::plenna::ui
