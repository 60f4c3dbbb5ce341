/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <string>

#include "ovk/jucegui/data/Discrete.h"

#include "engine/engine.h"
#include "patch/patch.h"
#include "presets/preset-manager.h"

namespace quorvel::plenna::ui
{
/**
 * The preset selector's value: one run of positions over Init (0), the factory
 * patches (1..F) and the user patches (F+1..F+U), plus position -1 for a name that
 * is in no list. The lists are read afresh at every call, so positions follow a
 * save that adds a user patch. Main thread only.
 */
struct PresetDataBinding : ovk::jucegui::data::Discrete
{
    PresetDataBinding(presets::PresetManager &pm, Patch &patch, Engine::MainToAudioRing &ring,
                      NameStore &names);

    std::string getLabel() const override { return "Presets"; }
    int getValue() const override { return value; }
    int getDefaultValue() const override { return 0; }
    /** Loads the position's patch; the position shown follows once the load reports its name. */
    void setValueFromGUI(const int &v) override;
    void setValueFromModel(const int &v) override { value = v; }
    std::string getValueAsStringFor(int i) const override;
    /**
     * Loads the position the text names (read as the base reads it); a position
     * outside the range loads nothing, so a stray text never drops unsaved edits.
     */
    void setValueAsString(const std::string &s) override;
    int getMin() const override { return extraEntryShown ? -1 : 0; }
    int getMax() const override;

    /** Moves to the first entry carrying this name, or shows the name as an extra entry. */
    void setStateForDisplayName(const std::string &name);

    presets::PresetManager &presetManager;
    Patch &patch;
    Engine::MainToAudioRing &ring;
    NameStore &names;
    int value{0};
    bool extraEntryShown{false};
    std::string extraEntryName;
    bool dirtyMark{false};

  private:
    int factoryCount() const { return (int)presetManager.factoryPatchList.size(); }
    int userCount() const { return (int)presetManager.userPatches.size(); }
};
} // namespace quorvel::plenna::ui
