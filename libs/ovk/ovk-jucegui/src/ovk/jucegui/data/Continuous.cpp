/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/data/Continuous.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace ovk::jucegui::data
{
Continuous::~Continuous() { notifyVanishing(this); }

std::string Continuous::getValueAsStringFor(float f) const { return fmt::format("{:f}", f); }

void Continuous::setValueAsString(const std::string &s)
{
    const double mx = getMax();
    const double mn = getMin();
    const double v = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(v))
        return;
    // Clamped in double precision: a finite double beyond float's range must not be
    // narrowed before it is brought into the range.
    setValueFromGUI(static_cast<float>(mn > v ? mn : (v > mx ? mx : v)));
}

float Continuous::quantizeValue(float v)
{
    const float step = (getMax() - getMin()) / 10.f;
    const float q = std::round(v / step) * step;
    const float mn = getMin();
    return q < mn ? mn : std::min(getMax(), q);
}
} // namespace ovk::jucegui::data
