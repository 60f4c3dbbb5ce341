/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include "ovk/jucegui/data/Continuous.h"

namespace ovk::jucegui::data
{
/** A continuous source that also carries a modulation amount in [-1, 1]. */
struct ContinuousModulatable : Continuous
{
    virtual float getModulationAmount() const = 0;
    virtual void setModulationAmountFromGUI(const float &f) = 0;
    /** The amount acts in both directions around the value. */
    virtual bool isModulationBipolar() const = 0;
};
} // namespace ovk::jucegui::data
