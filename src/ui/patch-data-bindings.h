/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ovk/jucegui/component_adapters/ComponentTags.h"
#include "ovk/jucegui/components/Knob.h"
#include "ovk/jucegui/data/Continuous.h"
#include "ovk/jucegui/data/Discrete.h"

#include "patch/patch.h"
#include "ui/plugin-editor.h"

namespace quorvel::plenna::ui
{
/**
 * Snaps a log2 rate to the nearest straight, triplet or dotted note length
 * below it (the fractional part picks which), so tempo-synced knobs land on
 * musical values.
 */
float tempoSnap(float v);

/**
 * Reads a note length such as "1/8", "1/4 T", "1/16D" or "2" as a log2 rate
 * (1/4 is 1.0). Nothing for texts without a number, a zero numerator or
 * denominator, or numbers outside the int range.
 */
std::optional<float> parseNoteLength(std::string_view text);

/**
 * Finds the parameter of the editor's patch copy; an unknown id is a
 * programming error (the panels pass only ids of the patch) and ends the process.
 */
Param *findParamOrDie(PluginEditor &editor, uint32_t id, int sourceLine);

/**
 * A continuous control's value: one parameter of the editor's patch copy. A GUI
 * set writes the copy, queues EDIT_PARAM and asks the host for a flush. Main
 * thread only.
 */
struct PatchContinuous : ovk::jucegui::data::Continuous
{
    PatchContinuous(PluginEditor &editor, uint32_t id);
    ~PatchContinuous() override = default;

    std::string getLabel() const override;
    float getValue() const override { return param->value; }
    void setValueFromGUI(const float &v) override;
    void setValueFromModel(const float &v) override { param->value = v; }
    float getDefaultValue() const override { return param->meta.defaultVal; }
    std::string getValueAsStringFor(float v) const override;
    /** Parses, limits to the parameter's range and sets as a GUI edit; unreadable text changes nothing. */
    void setValueAsString(const std::string &s) override;
    float getMin() const override { return param->meta.minVal; }
    float getMax() const override { return param->meta.maxVal; }
    bool isBipolar() const override;

    PluginEditor &editor;
    uint32_t id;
    Param *param;
    /** Run after every value set from the GUI. */
    std::function<void()> onGuiSetValue;
    /** Values snap to note lengths and show as note names. */
    bool tempoSync{false};
    /** Shown instead of the parameter's name when not empty. */
    std::string labelOverride;
};

/** A discrete control's value: one integer parameter of the editor's patch copy. */
struct PatchDiscrete : ovk::jucegui::data::Discrete
{
    PatchDiscrete(PluginEditor &editor, uint32_t id);
    ~PatchDiscrete() override = default;

    std::string getLabel() const override { return param->meta.name; }
    int getValue() const override;
    int getDefaultValue() const override;
    /** Sets v, limited to the parameter's range, as a GUI edit. */
    void setValueFromGUI(const int &v) override;
    void setValueFromModel(const int &v) override { param->value = (float)v; }
    std::string getValueAsStringFor(int v) const override;
    int getMin() const override;
    int getMax() const override;

    PluginEditor &editor;
    uint32_t id;
    Param *param;
    std::function<void()> onGuiSetValue;
};

namespace detail
{
void wireContinuous(PluginEditor &editor, ovk::jucegui::components::Knob &knob,
                    PatchContinuous &binding, std::function<void()> afterEndEdit);
void wireDiscrete(PluginEditor &editor, ovk::jucegui::components::DiscreteParamEditor &widget,
                  PatchDiscrete &binding);
void registerControl(PluginEditor &editor, juce::Component &widget, uint32_t id);
} // namespace detail

/**
 * The one way the panels make a bound control: the binding for `param`, a new
 * widget showing it, its edit, hover and menu callbacks wired to the editor, its
 * parameter id tagged and registered in `componentByParamId`. The panel adds
 * and places the widget itself.
 */
template <typename Panel, typename Widget, typename Binding>
void createComponent(PluginEditor &editor, Panel &panel, const Param &param,
                     std::unique_ptr<Widget> &widget, std::unique_ptr<Binding> &binding)
{
    const auto id = param.meta.id;
    binding = std::make_unique<Binding>(editor, id);
    widget = std::make_unique<Widget>();
    if constexpr (std::is_same_v<Binding, PatchContinuous>)
    {
        std::function<void()> afterEndEdit = [] {};
        if constexpr (requires { panel.endEdit((int)id); })
            afterEndEdit = [&panel, id] { panel.endEdit((int)id); };
        detail::wireContinuous(editor, *widget, *binding, std::move(afterEndEdit));
        widget->setSource(binding.get());
    }
    else
    {
        detail::wireDiscrete(editor, *widget, *binding);
        widget->setSource(binding.get());
    }
    detail::registerControl(editor, *widget, id);
}
} // namespace quorvel::plenna::ui
