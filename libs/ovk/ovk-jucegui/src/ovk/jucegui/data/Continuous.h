/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <string>

#include "ovk/jucegui/data/Labeled.h"
#include "ovk/jucegui/data/WithDataListener.h"

namespace ovk::jucegui::data
{
/**
 * A float value in a range, implemented by the application and edited by the toolkit.
 * Editors write only through setValueFromGUI, setValueFromGUIQuantized and
 * setValueAsString; the defaults build on the other virtuals, so a source that
 * overrides getMin, getMax or getValue changes what they give.
 */
struct Continuous : Labeled, WithDataListener<Continuous>
{
    ~Continuous() override;

    virtual float getValue() const = 0;
    virtual void setValueFromGUI(const float &f) = 0;
    /** No quantisation here: sources that snap override it. */
    virtual void setValueFromGUIQuantized(const float &f) { setValueFromGUI(f); }
    /** The model's entry; editors never call it. */
    virtual void setValueFromModel(const float &f) = 0;
    virtual float getDefaultValue() const = 0;
    /** Needs getMax() > getMin(). */
    virtual float getValue01() { return (getValue() - getMin()) / (getMax() - getMin()); }

    /** Fixed notation with six decimals, no unit. */
    virtual std::string getValueAsStringFor(float f) const;
    virtual std::string getValueAsString() const { return getValueAsStringFor(getValue()); }
    virtual std::string getValueAsStringWithoutUnitsFor(float f) const
    {
        return getValueAsStringFor(f);
    }
    virtual std::string getValueAsStringWithoutUnits() const
    {
        return getValueAsStringWithoutUnitsFor(getValue());
    }
    /**
     * Reads the leading number as strtod does (no number reads as 0), clamps it to the
     * range and sets it. A non-finite number is rejected and nothing changes.
     */
    virtual void setValueAsString(const std::string &s);

    virtual float getMin() const { return 0.f; }
    virtual float getMax() const { return 1.f; }
    virtual float getMinMaxRange() const { return getMax() - getMin(); }
    virtual float getQuantizedStepSize() const { return getMinMaxRange() / 10.f; }
    virtual bool isBipolar() const { return getMin() < 0 && getMax() > 0; }
    /** Snaps to tenths of the range counted from zero (not from the minimum), then clamps. */
    virtual float quantizeValue(float v);
};
} // namespace ovk::jucegui::data
