/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/style/SettingsConsumer.h"

#include "ovk/jucegui/style/NearestConsumers.h"

namespace ovk::jucegui::style
{
void SettingsConsumer::setSettings(const std::shared_ptr<Settings> &s)
{
    // The settings are stored before onSettingsChanged runs, so the hook already sees the new
    // value through settings().
    settingsp = s;
    onSettingsChanged();
    if (auto *self = dynamic_cast<juce::Component *>(this))
    {
        // Each nearest consumer's own setSettings pushes further down, so the whole subtree is
        // updated, parents before children.
        forNearestConsumersBelow<SettingsConsumer>(
            *self, [&s](SettingsConsumer &c) { c.setSettings(s); });
        if (self->isShowing())
            self->repaint();
    }
}
} // namespace ovk::jucegui::style
