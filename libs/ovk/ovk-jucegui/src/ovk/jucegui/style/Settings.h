/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

namespace ovk::jucegui::style
{
/** Shared toolkit settings, pushed down the tree like a sheet. Nothing is kept in it yet. */
struct Settings
{
};
} // namespace ovk::jucegui::style
