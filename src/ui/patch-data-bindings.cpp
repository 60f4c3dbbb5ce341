/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/patch-data-bindings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "ovk/plugininfra/log.h"

namespace quorvel::plenna::ui
{
using Msg = Engine::MainToAudioMsg;

// The fractional part is rounded down to one of three steps: 0, 0.41503754 or 0.5849625. For
// example, v 2.7 gives 2^0.7 ≈ 1.62, which is above 1.41, so the result is 2.5849625; v 1.4 gives
// 2^0.4 ≈ 1.32, so the result is 1.41503754.
float tempoSnap(float v)
{
    const float i = std::floor(v);
    const float f = v - i;
    const float b = std::pow(2.f, f);
    if (b > 1.41f)
        return i + 0.5849625f;
    if (b > 1.167f)
        return i + 0.41503754f;
    return i;
}

namespace
{
/** Blanks, then digits up to the first other character; nothing without a digit or beyond int. */
std::optional<int> leadingInt(std::string_view s)
{
    size_t p = 0;
    while (p < s.size() && s[p] == ' ')
        ++p;
    int v{0};
    auto [end, ec] = std::from_chars(s.data() + p, s.data() + s.size(), v);
    // Fails when no digit follows and when the number overflows int (result_out_of_range).
    if (ec != std::errc{} || end == s.data() + p)
        return std::nullopt;
    return v;
}
} // namespace

std::optional<float> parseNoteLength(std::string_view text)
{
    std::string number, suffix;
    size_t p = 0;
    // Leading digits, slashes and blanks form the number; the rest, without blanks and in upper
    // case, is the suffix. So "1/8 t" gives "1/8" and "T".
    for (; p < text.size(); ++p)
    {
        const char c = text[p];
        if (c == '/' || c == ' ' || std::isdigit((unsigned char)c))
            number += c;
        else
            break;
    }
    for (; p < text.size(); ++p)
        if (text[p] != ' ')
            suffix += (char)std::toupper((unsigned char)text[p]);
    if (number.empty())
        return std::nullopt;

    // Without a slash the denominator stays 1, so "2" reads as 2/1.
    std::optional<int> num, den{1};
    if (auto slash = number.find('/'); slash != std::string::npos)
    {
        num = leadingInt(std::string_view(number).substr(0, slash));
        den = leadingInt(std::string_view(number).substr(slash + 1));
    }
    else
    {
        num = leadingInt(number);
    }
    // A zero numerator has no note length (log2 of infinity); the text is refused like 1/0.
    if (!num || !den || *num <= 0 || *den <= 0)
        return std::nullopt;

    // For example, "1/4" gives floor(log2(4/2)) = 1, which snaps to 1. "1/8T" gives 2 + 0.51 =
    // 2.51, which snaps to 2.5849625. "1/8D" gives 2 - 0.6 = 1.4, which snaps to 1.41503754. Any
    // other suffix is ignored.
    double x = std::floor(std::log2((double)*den / (2.0 * (double)*num)));
    if (suffix == "T")
        x += 0.51;
    else if (suffix == "D" || suffix == ".")
        x -= 0.6;
    return tempoSnap((float)x);
}

// A missing id prints the caller's line and aborts, so every binding built from it holds a param
// from the map.
Param *findParamOrDie(PluginEditor &editor, uint32_t id, int sourceLine)
{
    auto it = editor.patchCopy.paramMap.find(id);
    if (it == editor.patchCopy.paramMap.end())
    {
        std::cout << ::ovk::plugininfra::fileTrunc(__FILE__) << ":" << sourceLine
                  << " You were unable to find param " << id
                  << " - its probably not in patch::params()" << std::endl;
        std::abort();
    }
    return it->second;
}

PatchContinuous::PatchContinuous(PluginEditor &e, uint32_t pid)
    : editor(e), id(pid), param(findParamOrDie(e, pid, __LINE__))
{
}

std::string PatchContinuous::getLabel() const
{
    return labelOverride.empty() ? param->meta.name : labelOverride;
}

// This does not clamp; setValueAsString clamps before calling it. Tempo-synced values are snapped
// before they are stored and sent.
void PatchContinuous::setValueFromGUI(const float &vIn)
{
    const float v = tempoSync ? tempoSnap(vIn) : vIn;
    param->value = v;
    editor.pushToAudio(Msg::EDIT_PARAM, id, v);
    editor.requestParamsFlush();
    editor.updateTooltip(this);
    if (onGuiSetValue)
        onGuiSetValue();
}

std::string PatchContinuous::getValueAsStringFor(float v) const
{
    // A tempo-synced value is first formatted as the snapped value with the synced feature; if
    // that yields nothing, the plain format is used, and "error" if that also yields nothing.
    if (tempoSync)
    {
        ovk::basic_blocks::params::ParamMetaData::FeatureState fs;
        fs.tempoSynced = true;
        if (auto s = param->meta.valueToString(tempoSnap(v), fs))
            return *s;
    }
    return param->meta.valueToString(v).value_or("error");
}

void PatchContinuous::setValueAsString(const std::string &s)
{
    std::optional<float> v;
    if (tempoSync)
    {
        v = parseNoteLength(s);
    }
    else
    {
        std::string err;
        v = param->meta.valueFromString(s, err);
    }
    // Text that cannot be parsed leaves the value unchanged.
    if (!v)
        return;
    setValueFromGUI(std::clamp(*v, getMin(), getMax()));
}

// A nonzero polarity decides on its own, giving bipolar only when it is 3; otherwise a range such
// as -1 to 1 counts as bipolar and 0 to 1 does not.
bool PatchContinuous::isBipolar() const
{
    if (param->meta.polarity != 0)
        return param->meta.polarity == 3;
    return param->meta.minVal == -param->meta.maxVal;
}

PatchDiscrete::PatchDiscrete(PluginEditor &e, uint32_t pid)
    : editor(e), id(pid), param(findParamOrDie(e, pid, __LINE__))
{
}

// Stored floats round to the nearest integer, so 0.6 reads as 1.
int PatchDiscrete::getValue() const { return (int)std::round((float)param->value); }
int PatchDiscrete::getDefaultValue() const { return (int)std::round(param->meta.defaultVal); }
int PatchDiscrete::getMin() const { return (int)std::round(param->meta.minVal); }
int PatchDiscrete::getMax() const { return (int)std::round(param->meta.maxVal); }

void PatchDiscrete::setValueFromGUI(const int &vIn)
{
    // Discrete values are clamped, so with range 0 to 1 a request for 5 stores 1.
    const float v = (float)std::clamp(vIn, getMin(), getMax());
    param->value = v;
    editor.pushToAudio(Msg::EDIT_PARAM, id, v);
    editor.requestParamsFlush();
    if (onGuiSetValue)
        onGuiSetValue();
}

std::string PatchDiscrete::getValueAsStringFor(int v) const
{
    return param->meta.valueToString((float)v).value_or("error");
}

namespace detail
{
void wireContinuous(PluginEditor &editor, ovk::jucegui::components::Knob &knob,
                    PatchContinuous &binding, std::function<void()> afterEndEdit)
{
    const auto id = binding.id;
    auto *w = &knob;
    auto *b = &binding;
    knob.onPopupMenu = [&editor, w](const juce::ModifierKeys &) {
        editor.hideTooltip();
        editor.popupMenuForContinuous(w);
    };
    knob.onBeginEdit = [&editor, w, b, id] {
        editor.pushToAudio(Msg::GESTURE_BEGIN, id);
        editor.updateTooltip(b);
        editor.showTooltipOn(w);
    };
    // afterEndEdit runs after the gesture ends and the tooltip hides, and it must hold a callable.
    knob.onEndEdit = [&editor, id, after = std::move(afterEndEdit)] {
        editor.endGesture(id);
        editor.hideTooltip();
        after();
    };
    // A wheel step restarts both 2000 ms idle countdowns, shows the tooltip at once, and marks the
    // idle as fired.
    knob.onWheelEditOccurred = [w] {
        w->idleCountdownMs = 2000;
        w->idleEndCountdownMs = 2000;
        if (w->onHoverIdle)
            w->onHoverIdle();
        w->idleFired = true;
    };
    knob.onHoverIdle = [&editor, w, b] {
        editor.updateTooltip(b);
        editor.showTooltipOn(w);
    };
    knob.onHoverIdleEnded = [&editor] { editor.hideTooltip(); };
}

void wireDiscrete(PluginEditor &editor, ovk::jucegui::components::DiscreteParamEditor &widget,
                  PatchDiscrete &binding)
{
    const auto id = binding.id;
    auto *w = &widget;
    auto *b = &binding;
    // Discrete widgets get gesture framing and hover tooltips, but no popup menu.
    widget.onBeginEdit = [&editor, id] { editor.pushToAudio(Msg::GESTURE_BEGIN, id); };
    widget.onEndEdit = [&editor, id] { editor.endGesture(id); };
    widget.onHoverIdle = [&editor, w, b] {
        editor.updateTooltip(b);
        editor.showTooltipOn(w);
    };
    widget.onHoverIdleEnded = [&editor] { editor.hideTooltip(); };
}

void registerControl(PluginEditor &editor, juce::Component &widget, uint32_t id)
{
    // This tag is what menuForContinuous reads for host items; componentByParamId holds the widget
    // weakly under the same id.
    ovk::jucegui::component_adapters::setClapParamId(&widget, id);
    editor.componentByParamId[id] = juce::Component::SafePointer<juce::Component>(&widget);
}
} // namespace detail
} // namespace quorvel::plenna::ui
