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
/** An integer value in [getMin(), getMax()], implemented by the application. */
struct Discrete : Labeled, WithDataListener<Discrete>
{
    ~Discrete() override;

    virtual int getValue() const = 0;
    virtual int getDefaultValue() const { return getMin(); }
    virtual void setValueFromGUI(const int &i) = 0;
    /** The model's entry; editors never call it. */
    virtual void setValueFromModel(const int &i) = 0;
    virtual std::string getValueAsStringFor(int i) const { return std::to_string(i); }
    virtual std::string getValueAsString() const { return getValueAsStringFor(getValue()); }
    /**
     * Reads the leading number as strtod does (no number reads as 0), truncates it
     * toward zero and sets it clamped to the range. A non-finite number is rejected
     * and nothing changes.
     */
    virtual void setValueAsString(const std::string &s);
    virtual int getMin() const { return 0; }
    virtual int getMax() const { return 1; }
    virtual void setJogWrapsAtEnd(bool b) { jogWrapsAtEnd = b; }
    /** Steps by d; past an end it wraps to the other (or stops, without wrapping). */
    virtual void jog(int d);

    bool jogWrapsAtEnd{true};
};
} // namespace ovk::jucegui::data
