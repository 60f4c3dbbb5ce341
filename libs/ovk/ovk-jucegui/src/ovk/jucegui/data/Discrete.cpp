/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/data/Discrete.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ovk::jucegui::data
{
Discrete::~Discrete() { notifyVanishing(this); }

void Discrete::setValueAsString(const std::string &s)
{
    const double v = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(v))
        return;
    // Clamped before the conversion: a double beyond int's range has no int value.
    const double clamped = std::clamp(std::trunc(v), double(getMin()), double(getMax()));
    setValueFromGUI(static_cast<int>(clamped));
}

void Discrete::jog(int d)
{
    int v = getValue() + d;
    if (jogWrapsAtEnd)
    {
        if (v < getMin())
            v = getMax();
        if (v > getMax())
            v = getMin();
    }
    else
    {
        v = std::clamp(v, getMin(), getMax());
    }
    setValueFromGUI(v);
}
} // namespace ovk::jucegui::data
