/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>

#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/host.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ovk/jucegui/components/JogUpDownButton.h"
#include "ovk/jucegui/components/ToolTip.h"
#include "ovk/jucegui/components/VUMeter.h"
#include "ovk/jucegui/components/WindowPanel.h"
#include "ovk/jucegui/data/Continuous.h"
#include "ovk/jucegui/data/Discrete.h"
#include "ovk/jucegui/style/LookAndFeelManager.h"
#include "ovk/jucegui/style/StyleSheet.h"
#include "ovk/plugininfra/user_defaults.h"

#include "engine/engine.h"
#include "patch/patch.h"
#include "presets/preset-manager.h"
#include "ui/ui-defaults.h"

namespace ovk::jucegui::components
{
struct ContinuousParamEditor;
}

namespace quorvel::plenna
{
/** The main menu's debug switch: 0 at start, then 1 and -1 in turn. Main thread only. */
extern int32_t debugLevel;
} // namespace quorvel::plenna

namespace quorvel::plenna::ui
{
struct FilterPanel;
struct StepLFOPanel;
struct RoutingPanel;
struct PresetDataBinding;
struct PatchContinuous;
struct PluginEditor;

/** The editor's style class for the preset selector (based on "jogupdownbutton"). */
struct PatchMenu
{
    static constexpr ovk::jucegui::style::StyleSheet::Class styleClass{"plenna.patch-menu"};
};

/** Drains the engine's ring every 16 ms. */
struct IdleTimer : juce::Timer
{
    explicit IdleTimer(PluginEditor &e) : editor(e) {}
    void timerCallback() override;
    PluginEditor &editor;
};

/**
 * The plug-in's editor window: its own copy of the patch, the five panels, the
 * preset selector, VU meter and tooltip, the preset manager and the user-defaults
 * store. The only place the editor talks to the engine: it drains the
 * audio-to-editor ring in `idle` and queues edits on the main-to-audio ring.
 *
 * Main thread only (the shim runs JUCE's message loop from host callbacks). The
 * panels take the editor by reference and live strictly inside its lifetime.
 */
struct PluginEditor : ovk::jucegui::components::WindowPanel
{
    using DefaultsProvider = ovk::plugininfra::defaults::Provider<Defaults, numDefaults>;

    PluginEditor(Engine::AudioToUIRing &audioToUi, Engine::MainToAudioRing &mainToAudio,
                 NameStore &names, const clap_host_t *host);
    ~PluginEditor() override;
    PluginEditor(const PluginEditor &) = delete;
    PluginEditor &operator=(const PluginEditor &) = delete;

    /** Logical size; the zoom is a transform on top of it. */
    static constexpr int editorWidth{960};
    static constexpr int editorHeight{693};
    /** The zoom choices in percent, in menu order. */
    static constexpr std::array<int, 6> zoomChoices{75, 90, 100, 110, 125, 150};

    // --- engine traffic ---------------------------------------------------------
    /** Applies every queued audio-to-editor record; run by the 16 ms timer. */
    void idle();
    /**
     * Shows `patch` (values, name, filter model settings and dirty mark) as a full
     * refresh from the engine would: the plug-in opens the editor on the patch as the
     * main thread sees it, since an engine the host does not run answers no refresh.
     */
    void showPatch(const Patch &patch);
    /**
     * Puts a value into the patch copy, runs its change callback and repaints its
     * widget; with notifyAudio also queues it for the engine (optionally framed as
     * a host gesture) and asks for a flush. Unknown ids are ignored.
     */
    void setAndSendParamValue(uint32_t paramId, float value, bool notifyAudio = true,
                              bool includeBeginEnd = true);
    /** Asks the host to call flush or process soon; nothing when it has no params extension. */
    void requestParamsFlush();
    /** Queues SET_FILTER_SETUP from the copy's model settings of filter 0 or 1 (no flush). */
    void pushFilterSetup(int filterIndex);
    /** Renames the patch copy and tells the engine; the text sent outlives this editor. */
    void setPatchNameTo(const std::string &name);
    /** Shows the copy's name in the preset selector. */
    void setPatchNameDisplay();
    /** Refreshes every panel after a whole patch arrived. */
    void postPatchChange(const std::string &name);
    /** Re-derives what is enabled and shown in the panels from the patch copy. */
    void resetEnablement();
    /** Queues a single message (every field the kind does not use is zero). */
    void pushToAudio(Engine::MainToAudioMsg::Kind kind, uint32_t id = 0, float value = 0.f);
    /**
     * Queues the end of a user's gesture on a parameter and asks for a flush: the flush
     * its last value asked for may have run already, and a host that flushes only when
     * asked (its transport stopped) would hear of the end only with the next edit.
     */
    void endGesture(uint32_t id);
    /**
     * Tells the host that the patch changed and wants saving. The engine's events tell
     * a host of edits only while it processes: one that keeps its transport stopped
     * would otherwise let the user quit without saving them.
     */
    void markHostStateDirty();

    // --- look --------------------------------------------------------------------
    /** z is a factor (1.0 = 100 %); stored in the user defaults, window resized through onZoomChanged. */
    void setZoomFactor(float z);
    void setSkinFromDefaults();
    /**
     * Host-window size for a logical size at zoom z, and back. Both round to the
     * nearest pixel, so 960 x 693 survives the round trip at every zoom choice
     * (truncating both ways loses a row at most of them).
     */
    static int zoomedSize(int logical, float z);
    static int logicalSize(int zoomed, float z);
    void onStyleChanged() override;
    void resized() override;
    void paint(juce::Graphics &g) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    bool keyPressed(const juce::KeyPress &) override;

    // --- menus (plugin-editor-menus.cpp) -------------------------------------------
    void showPresetPopup();
    /** The menu the preset selector opens, built from the current state. */
    juce::PopupMenu mainMenu();
    /** The "Filter Configuration" menu, also the filter panels' "Configuration UI". */
    juce::PopupMenu configDisplayMenu();
    /** Switches the debug log; answers whether it is now on. */
    static bool toggleDebug();
    /** Exchanges the two filters (and, withModulation, the LFO depths aimed at them). */
    void swapFilters(bool withModulation);
    /** A value chosen from a menu of the user defaults, kept only when it is one of the menu's choices. */
    int readMenuDefault(Defaults key) const;

    // --- per-control menus, type-in and tooltip (plugin-editor-typein.cpp) ----------
    /** Shows the knob's menu unless the knob is disabled or has no source. */
    void popupMenuForContinuous(ovk::jucegui::components::ContinuousParamEditor *control);
    /** The menu of a knob that has a source: its label, the type-in, "Set to Default", then the host's items. */
    juce::PopupMenu menuForContinuous(ovk::jucegui::components::ContinuousParamEditor &control);
    void addTypeinToMenu(juce::PopupMenu &menu, PatchContinuous &source);
    void updateTooltip(ovk::jucegui::data::Continuous *source);
    void updateTooltip(ovk::jucegui::data::Discrete *source);
    void showTooltipOn(juce::Component *c);
    void hideTooltip();

    // --- patch files (plugin-editor-dialogs.cpp) -----------------------------------
    void doLoadPatch();
    void doSavePatch();
    /** The file the Save dialog proposes for the copy's current name. */
    static juce::File proposedSaveLocation(const std::filesystem::path &patchesPath,
                                           const std::filesystem::path &homePath,
                                           const std::string &patchName);
    /**
     * What Save does once the user picked a file; answers whether the file was
     * written and the engine told of the new name and the clean mark. Nothing is
     * written while the engine's queue has no room for those two messages.
     */
    bool saveToFile(const std::filesystem::path &file);
    /** What Load does once the user picked a file. */
    void loadFromFile(const std::filesystem::path &file);
    /** Tells the user, in a window of its own that does not block, that a patch file failed. */
    void warnAboutPatchFile(const char *title, const std::string &message);

    Patch patchCopy;
    Engine::AudioToUIRing &audioToUi;
    Engine::MainToAudioRing &mainToAudio;
    /** The engine's store for the patch names this editor and its preset loads send. */
    NameStore &names;
    const clap_host_t *host{nullptr};

    std::unique_ptr<ovk::jucegui::style::LookAndFeelManager> lookAndFeelManager;
    std::unique_ptr<IdleTimer> idleTimer;
    std::array<std::unique_ptr<FilterPanel>, 2> filterPanels;
    std::array<std::unique_ptr<StepLFOPanel>, 2> stepLfoPanels;
    std::unique_ptr<RoutingPanel> routingPanel;
    std::unique_ptr<presets::PresetManager> presetManager;
    std::unique_ptr<PresetDataBinding> presetBinding;
    std::unique_ptr<ovk::jucegui::components::JogUpDownButton> presetButton;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<DefaultsProvider> defaultsProvider;

    /** The panels' Randomize draws; seeded from the clock. */
    std::minstd_rand rng;
    std::uniform_real_distribution<float> uniformBipolar{-1.f, 1.f};
    std::uniform_real_distribution<float> uniformUnipolar{0.f, 1.f};
    /** 0 Full, 1 Reduced, 2 Minimal; the panels draw less in the lower modes. */
    int32_t graphicsMode{0};

    std::unique_ptr<ovk::jucegui::components::ToolTip> toolTip;
    /** Filled by createComponent: the widget showing each parameter. */
    std::unordered_map<uint32_t, juce::Component::SafePointer<juce::Component>> componentByParamId;
    /** Filled by the panels: run when the engine reports a value for the id. */
    std::unordered_map<uint32_t, std::function<void()>> paramChangeCallbacks;

    /** 1.0 is 100 %. */
    float zoomFactor{1.f};
    /** Set by the plug-in: resizes the host window for a new zoom. */
    std::function<void(float)> onZoomChanged;
    std::unique_ptr<ovk::jucegui::components::VUMeter> vuMeter;
    /** Hz; 0 until the engine reports one. */
    float sampleRate{0.f};
    const clap_host_params_t *paramsExtension{nullptr};
    const clap_host_state_t *stateExtension{nullptr};
    /** The skin chosen by setSkinFromDefaults; paint reads this, not the file. */
    bool lightSkin{false};

  private:
    const clap_host_params_t *findParamsExtension();
    void showName(const char *name);
    void showDirty(bool dirty);
    void showFilterSetup(size_t filterIndex, ovk::filtersplusplus::FilterModel model,
                         ovk::filtersplusplus::ModelConfig config);
    /** SET_FILTER_SETUP without a flush request, for callers that flush once for many. */
    void queueFilterSetup(int filterIndex);
    /**
     * Queues `msg` as it is; a value or model setting the user changed (EDIT_PARAM,
     * SET_FILTER_SETUP) also marks the patch modified, for the host and in the preset
     * selector at once. A full ring drops the message with a log line.
     */
    void pushRecord(const Engine::MainToAudioMsg &msg);
    static void setPresetFont(ovk::jucegui::style::StyleSheet &sheet);
    void applyZoomTransform();
    void forEachPanelOnModelChanged();
};
} // namespace quorvel::plenna::ui
