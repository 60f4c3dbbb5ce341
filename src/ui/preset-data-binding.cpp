/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/preset-data-binding.h"

#include <cmath>
#include <cstdlib>

namespace quorvel::plenna::ui
{
namespace
{
std::string cutBeforePlenx(const std::string &fileName)
{
    return fileName.substr(0, fileName.find(".plenx"));
}
} // namespace

PresetDataBinding::PresetDataBinding(presets::PresetManager &pm, Patch &p,
                                     Engine::MainToAudioRing &r, NameStore &n)
    : presetManager(pm), patch(p), ring(r), names(n)
{
}

int PresetDataBinding::getMax() const { return factoryCount() + userCount(); }

std::string PresetDataBinding::getValueAsStringFor(int i) const
{
    const std::string suffix = dirtyMark ? " *" : "";
    const int f = factoryCount();
    if (extraEntryShown && i < 0)
        return extraEntryName;
    if (i == 0)
        return "Init" + suffix;
    if (i >= 1 && i <= f)
    {
        const auto &[category, file] = presetManager.factoryPatchList[(size_t)(i - 1)];
        return category + "/" + std::filesystem::path(file).stem().string() + suffix;
    }
    if (i > f && i <= f + userCount())
    {
        auto rel = presetManager.userPatches[(size_t)(i - 1 - f)];
        return rel.replace_extension().generic_string() + suffix;
    }
    return "ERR";
}

void PresetDataBinding::setValueFromGUI(const int &v)
{
    // The position and the marks change only once the load has reported its name
    // through the editor (setStateForDisplayName and PATCH_DIRTY): a failed load
    // leaves the selector on the patch that is still playing.
    const int f = factoryCount();
    if (v == 0)
    {
        presetManager.loadInit(patch, ring, names);
    }
    else if (v >= 1 && v <= f)
    {
        const auto [category, file] = presetManager.factoryPatchList[(size_t)(v - 1)];
        presetManager.loadFactoryPreset(patch, ring, names, category, file);
    }
    else if (v > f && v <= f + userCount())
    {
        presetManager.loadUserPresetDirect(
            patch, ring, names, presetManager.userPatchesPath / presetManager.userPatches[(size_t)(v - 1 - f)]);
    }
}

void PresetDataBinding::setValueAsString(const std::string &s)
{
    const double v = std::strtod(s.c_str(), nullptr);
    // Compared while still a double: a double beyond int's range has no int value.
    if (!std::isfinite(v) || std::trunc(v) < double(getMin()) || std::trunc(v) > double(getMax()))
        return;
    setValueFromGUI(static_cast<int>(std::trunc(v)));
}

void PresetDataBinding::setStateForDisplayName(const std::string &name)
{
    auto show = [this](int position) {
        extraEntryShown = false;
        setValueFromModel(position);
    };
    if (name == "Init")
        return show(0);
    const auto &factory = presetManager.factoryPatchList;
    for (size_t k = 0; k < factory.size(); ++k)
        if (cutBeforePlenx(factory[k].second) == name)
            return show((int)k + 1);
    const auto &user = presetManager.userPatches;
    for (size_t k = 0; k < user.size(); ++k)
        if (user[k].stem().string() == name)
            return show(factoryCount() + (int)k + 1);
    extraEntryShown = true;
    extraEntryName = name;
    setValueFromModel(-1);
}
} // namespace quorvel::plenna::ui
