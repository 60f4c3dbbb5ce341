/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/DiscreteParamEditor.h"

#include <algorithm>
#include <cmath>

#include "ovk/jucegui/components/DiscreteParamMenuBuilder.h"
#include "ovk/jucegui/components/WindowPanel.h"
#include "ovk/plugininfra/log.h"

namespace ovk::jucegui::components
{
namespace
{
/**
 * Screen-reader view of a discrete editor. Without a source it answers neutral values
 * (0, no range, empty text) and ignores writes; writes to a disabled editor are ignored
 * as any other input is.
 */
struct DiscreteParamEditorAH : juce::AccessibilityHandler
{
    struct DPEValue : juce::AccessibilityValueInterface
    {
        explicit DPEValue(DiscreteParamEditor &e) : editor(e) {}

        bool isReadOnly() const override { return !editor.acceptsEdits(); }
        double getCurrentValue() const override
        {
            return editor.source ? double(editor.source->getValue()) : 0.0;
        }
        AccessibleValueRange getRange() const override
        {
            // JUCE's range needs min < max; a single-valued source has no range to offer.
            if (!editor.source || editor.source->getMin() >= editor.source->getMax())
                return {};
            return {{double(editor.source->getMin()), double(editor.source->getMax())}, 1.0};
        }
        juce::String getCurrentValueAsString() const override
        {
            return editor.source ? juce::String::fromUTF8(editor.source->getValueAsString().c_str())
                                 : juce::String();
        }
        void setValue(double v) override
        {
            if (!editor.acceptsEdits() || !std::isfinite(v))
                return;
            // Clamped while still a double: a double beyond int's range has no int value.
            const auto lo = double(editor.source->getMin());
            const auto hi = double(editor.source->getMax());
            editor.setValueAsEdit(static_cast<int>(std::max(lo, std::min(std::trunc(v), hi))));
        }
        void setValueAsString(const juce::String &s) override
        {
            if (editor.acceptsEdits())
                editor.setTextAsEdit(s.toStdString());
        }

        DiscreteParamEditor &editor;
    };

    explicit DiscreteParamEditorAH(DiscreteParamEditor &e)
        : juce::AccessibilityHandler(
              e, e.getAccessibleRole(),
              juce::AccessibilityActions().addAction(juce::AccessibilityActionType::showMenu, [] {}),
              Interfaces{std::make_unique<DPEValue>(e)})
    {
    }
};
} // namespace

DiscreteParamEditor::DiscreteParamEditor()
{
    setAccessible(true);
    setWantsKeyboardFocus(true);
    // Keys act on the focused editor: the outline shows which one that is.
    setHasFocusOutline(true);
    onPopupMenu = [this](const juce::ModifierKeys &) { showDefaultMenu(); };
}

DiscreteParamEditor::~DiscreteParamEditor()
{
    if (source)
        source->detachEditor(*this);
}

void DiscreteParamEditor::setSource(data::Discrete *s)
{
    if (source)
        source->detachEditor(*this);
    source = s;
    if (source)
    {
        source->attachEditor(*this);
        setTitle(juce::String::fromUTF8(source->getLabel().c_str()));
    }
    repaint();
}

void DiscreteParamEditor::sourceVanished(data::Discrete *)
{
    if (source)
        source->detachEditor(*this);
    source = nullptr;
    repaint();
}

void DiscreteParamEditor::dataChanged() { repaint(); }

void DiscreteParamEditor::showPopup(const juce::ModifierKeys &mods) { runPopupMenu(mods); }

juce::AccessibilityRole DiscreteParamEditor::getAccessibleRole() const
{
    return juce::AccessibilityRole::slider;
}

void DiscreteParamEditor::notifyAccessibleChange()
{
    if (auto *h = getAccessibilityHandler())
        h->notifyAccessibilityEvent(juce::AccessibilityEvent::valueChanged);
}

std::unique_ptr<juce::AccessibilityHandler> DiscreteParamEditor::createAccessibilityHandler()
{
    return std::make_unique<DiscreteParamEditorAH>(*this);
}

int DiscreteParamEditor::clampedToSource(int v) const
{
    return std::max(source->getMin(), std::min(v, source->getMax()));
}

bool DiscreteParamEditor::acceptsKeyEdits() const
{
    return accessibilityProvider->keyboardEditsEnabled && acceptsEdits();
}

bool DiscreteParamEditor::isPopupKey(const juce::KeyPress &key)
{
    const auto code = key.getKeyCode();
    return (code == juce::KeyPress::F10Key && key.getModifiers().isShiftDown()) || code == 93;
}

void DiscreteParamEditor::setValueAsEdit(int v)
{
    const int clamped = clampedToSource(v);
    editFramed([&] { source->setValueFromGUI(clamped); });
}

void DiscreteParamEditor::setTextAsEdit(const std::string &s)
{
    // The source parses: it knows its value names, and checks and clamps a number.
    editFramed([&] { source->setValueAsString(s); });
}

void DiscreteParamEditor::jogAsEdit(int step)
{
    editFramed([&] { source->jog(step); });
}

void DiscreteParamEditor::showDefaultMenu()
{
    DiscreteParamMenuBuilder builder;
    builder.data = source;
    builder.showMenu(this);
}

void DiscreteParamEditor::focusGained(FocusChangeType cause)
{
    WindowPanel::keyboardFocusGained(*this, cause);
}

void DiscreteParamEditor::focusLost(FocusChangeType) { WindowPanel::keyboardFocusLost(*this); }

void DiscreteParamEditor::mouseEnter(const juce::MouseEvent &e)
{
    wheelAccumulator = 0;
    hoverPosition = {float(e.x), float(e.y)};
    startHover();
    repaint();
}

void DiscreteParamEditor::mouseMove(const juce::MouseEvent &e)
{
    restartIdleOnMouseMove(e.x, e.y);
    hoverPosition = {float(e.x), float(e.y)};
    repaint();
}

void DiscreteParamEditor::mouseExit(const juce::MouseEvent &)
{
    endHover();
    repaint();
    wheelAccumulator = 0;
}

void DiscreteParamEditor::mouseWheelMove(const juce::MouseEvent &, const juce::MouseWheelDetails &wheel)
{
    if (!isEnabled())
        return;

    // Deliberate: scrolling up (positive deltaY) steps to the previous value, down to the
    // next, as in a list read top to bottom. The menu button runs the other way on
    // purpose; keep both as they are.
    // deltaY arrives as a float: a movement of exactly 0.05 is 0.05f and must not step.
    constexpr double threshold{0.05f};
    wheelAccumulator += wheel.deltaY;
    if (wheelAccumulator > threshold || wheelAccumulator < -threshold)
    {
        if (source)
            jogAsEdit(wheelAccumulator > 0 ? -1 : +1);
        wheelAccumulator = 0;
    }
    runWheelEditOccurred();
}

bool DiscreteParamEditor::keyPressed(const juce::KeyPress &key)
{
    if (!acceptsKeyEdits())
        return false;

    const auto code = key.getKeyCode();

    // Up and Down always wrap at the ends, whatever the source's jog setting. They act
    // but answer "not consumed" so the key also travels on to the parent components.
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::upKey)
    {
        int v = source->getValue() + (code == juce::KeyPress::upKey ? 1 : -1);
        if (v > source->getMax())
            v = source->getMin();
        else if (v < source->getMin())
            v = source->getMax();
        setValueAsEdit(v);
        return false;
    }
    if (isPopupKey(key))
    {
        showPopup({});
        return false;
    }
    if (code == juce::KeyPress::returnKey && key.getModifiers().isShiftDown())
    {
        OVK_LOG("Unused Accessible Action");
        return false;
    }
    // Deliberate: Home selects the maximum and End the minimum (the top and the bottom
    // of the value's scale). Users rely on it; do not swap them.
    if (code == juce::KeyPress::homeKey)
    {
        setValueAsEdit(source->getMax());
        return true;
    }
    if (code == juce::KeyPress::endKey)
    {
        setValueAsEdit(source->getMin());
        return true;
    }
    if (code == juce::KeyPress::deleteKey)
    {
        setValueAsEdit(source->getDefaultValue());
        return true;
    }
    return false;
}
} // namespace ovk::jucegui::components
