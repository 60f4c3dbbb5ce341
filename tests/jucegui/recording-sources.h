/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Value sources for the toolkit's tests that write every change into a shared log, so
// a test can check the exact order of edit callbacks and writes.

#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "ovk/jucegui/data/Continuous.h"
#include "ovk/jucegui/data/Discrete.h"

namespace ovk::jucegui::test
{
/** The order of edit callbacks and source writes, as text lines ("begin", "set 0.5"). */
using EventLog = std::vector<std::string>;

struct RecordingContinuous : data::Continuous
{
    RecordingContinuous(EventLog &log, float mn = 0.f, float mx = 1.f, float value = 0.f,
                        float def = 0.f)
        : log(log), mn(mn), mx(mx), value(value), def(def)
    {
    }
    std::string getLabel() const override { return label; }
    bool isHidden() const override { return hidden; }
    float getValue() const override { return value; }
    void setValueFromGUI(const float &f) override
    {
        value = f;
        log.push_back("set " + juce::String(f).toStdString());
    }
    void setValueFromModel(const float &f) override { value = f; }
    float getDefaultValue() const override { return def; }
    float getMin() const override { return mn; }
    float getMax() const override { return mx; }
    void setValueAsString(const std::string &s) override
    {
        log.push_back("text " + s);
        data::Continuous::setValueAsString(s);
    }

    EventLog &log;
    float mn, mx, value, def;
    std::string label{"Cutoff"};
    bool hidden{false};
};

struct RecordingDiscrete : data::Discrete
{
    RecordingDiscrete(EventLog &log, int mn = 0, int mx = 3, int value = 0)
        : log(log), mn(mn), mx(mx), value(value)
    {
    }
    std::string getLabel() const override { return label; }
    bool isHidden() const override { return hidden; }
    int getValue() const override { return value; }
    void setValueFromGUI(const int &i) override
    {
        value = i;
        log.push_back("set " + std::to_string(i));
    }
    void setValueFromModel(const int &i) override { value = i; }
    int getMin() const override { return mn; }
    int getMax() const override { return mx; }

    EventLog &log;
    int mn, mx, value;
    std::string label{"Mode"};
    bool hidden{false};
};

} // namespace ovk::jucegui::test
