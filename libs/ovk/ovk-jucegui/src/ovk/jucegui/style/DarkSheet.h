/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/jucegui/style/StyleSheetBuiltInImpl.h"

namespace ovk::jucegui::style
{
/** The dark skin. */
struct DarkSheet : StyleSheetBuiltInImpl
{
    /** Fills the sheet once; getBuiltInStyleSheet calls it when it makes the sheet. */
    void initialize();
};
} // namespace ovk::jucegui::style
