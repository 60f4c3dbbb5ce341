/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <memory>

#include "ovk/jucegui/style/Settings.h"

namespace ovk::jucegui::style
{
/** The settings side of a component (mix into a juce::Component). Message thread only. */
struct SettingsConsumer
{
    SettingsConsumer() = default;
    virtual ~SettingsConsumer() = default;

    SettingsConsumer(const SettingsConsumer &) = delete;
    SettingsConsumer &operator=(const SettingsConsumer &) = delete;

    virtual void onSettingsChanged() {}

    /** Stores the settings and pushes them to every settings consumer below. */
    void setSettings(const std::shared_ptr<Settings> &s);
    const std::shared_ptr<Settings> &settings() const { return settingsp; }

  private:
    std::shared_ptr<Settings> settingsp;
};
} // namespace ovk::jucegui::style
