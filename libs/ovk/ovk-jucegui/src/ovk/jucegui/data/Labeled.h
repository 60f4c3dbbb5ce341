/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <string>

namespace ovk::jucegui::data
{
struct Labeled
{
    virtual ~Labeled() = default;
    /** The text an editor shows as its title and label. */
    virtual std::string getLabel() const = 0;
    virtual bool isHidden() const { return false; }
};
} // namespace ovk::jucegui::data
