/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/ContinuousParamEditor.h"

#include <algorithm>
#include <cmath>

#include "ovk/jucegui/components/NamedPanel.h"
#include "ovk/jucegui/components/TypeInOverlay.h"
#include "ovk/jucegui/components/WindowPanel.h"

namespace ovk::jucegui::components
{
namespace
{
constexpr float wheelStepOfRange{0.025f};
constexpr float keyStepOfRange{0.025f};
constexpr float fineFactor{0.1f};
constexpr double pixelsForFullVerticalRange{150.0};
constexpr int typeInWidth{90}, typeInHeight{42};

bool quantizeModifier(const juce::ModifierKeys &m) { return m.isCtrlDown() || m.isCommandDown(); }
} // namespace

/** Accessibility: a slider whose value is the source's. */
struct ContinuousParamEditorAH : juce::AccessibilityHandler
{
    // Without a source (unbound, or the source vanished) it answers neutral values and
    // ignores writes.
    struct CPEValue : juce::AccessibilityValueInterface
    {
        explicit CPEValue(ContinuousParamEditor *e) : editor(e) {}

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override
        {
            return editor->source ? double(editor->source->getValue()) : 0.0;
        }
        juce::String getCurrentValueAsString() const override
        {
            return editor->source
                       ? juce::String::fromUTF8(editor->source->getValueAsString().c_str())
                       : juce::String();
        }
        void setValue(double v) override { editor->setValueAsEdit(v); }
        void setValueAsString(const juce::String &s) override
        {
            editor->setTextAsEdit(s.toStdString());
        }
        AccessibleValueRange getRange() const override
        {
            if (!editor->source)
                return {{0.0, 1.0}, 0.01};
            const auto *s = editor->source;
            return {{s->getMin(), s->getMax()}, s->getMinMaxRange() * 0.01};
        }

        ContinuousParamEditor *editor;
    };

    explicit ContinuousParamEditorAH(ContinuousParamEditor *e)
        : juce::AccessibilityHandler(
              *e, juce::AccessibilityRole::slider,
              juce::AccessibilityActions().addAction(juce::AccessibilityActionType::showMenu,
                                                     []() {}),
              AccessibilityHandler::Interfaces{std::make_unique<CPEValue>(e)})
    {
    }
};

ContinuousParamEditor::ContinuousParamEditor(Direction dir) : direction(dir)
{
    setAccessible(true);
    setWantsKeyboardFocus(true);
    // Keys act on the focused editor: the outline shows which one that is.
    setHasFocusOutline(true);
    setTitle("UnNamed Continuous");
}

ContinuousParamEditor::~ContinuousParamEditor() = default;

bool ContinuousParamEditor::processMouseActions() const
{
    return source && !source->isHidden();
}

void ContinuousParamEditor::notifyAccessibleChange()
{
    if (auto *h = getAccessibilityHandler())
        h->notifyAccessibilityEvent(juce::AccessibilityEvent::valueChanged);
}

template <typename Change> void ContinuousParamEditor::editFramed(Change &&change)
{
    runBeginEdit();
    change();
    notifyAccessibleChange();
    repaint();
    runEndEdit();
}

float ContinuousParamEditor::clampedToSource(double v) const
{
    const double mn = source->getMin(), mx = source->getMax();
    return static_cast<float>(mn > v ? mn : std::min(mx, v));
}

void ContinuousParamEditor::setValueAsEdit(double v)
{
    if (!acceptsEdits() || !std::isfinite(v))
        return;
    editFramed([this, v]() { source->setValueFromGUI(clampedToSource(v)); });
}

void ContinuousParamEditor::setTextAsEdit(const std::string &s)
{
    if (!acceptsEdits())
        return;
    editFramed([this, &s]() { source->setValueAsString(s); });
}

void ContinuousParamEditor::mouseMove(const juce::MouseEvent &e)
{
    if (!processMouseActions())
        return;
    const auto p = e.getPosition();
    restartIdleOnMouseMove(p.x, p.y);
}

void ContinuousParamEditor::mouseEnter(const juce::MouseEvent &)
{
    if (processMouseActions())
        startHover();
}

// Ungated: a source that hid or vanished while hovered must not leave the hover on.
void ContinuousParamEditor::mouseExit(const juce::MouseEvent &) { endHover(); }

void ContinuousParamEditor::mouseDown(const juce::MouseEvent &e)
{
    if (!acceptsMouseEdits())
        return;
    if (e.mods.isRightButtonDown())
    {
        mouseMode = MOUSE_POPUP;
        runPopupMenu(e.mods);
        return;
    }
    mouseMode = MOUSE_DRAG;
    runBeginEdit();
    auto *mod = modulationTarget();
    dragValue = mod ? mod->getModulationAmount() : source->getValue();
    lastDragPosition = e.position;
}

void ContinuousParamEditor::mouseDrag(const juce::MouseEvent &e)
{
    if (!acceptsMouseEdits() || mouseMode != MOUSE_DRAG)
        return;
    const double dx = e.position.x - lastDragPosition.x;
    const double up = -(e.position.y - lastDragPosition.y);
    auto *mod = modulationTarget();
    const double scale = mod ? (mod->isModulationBipolar() ? 2.0 : 1.0)
                             : double(source->getMax()) - double(source->getMin());
    auto delta = static_cast<float>(direction == Direction::VERTICAL
                                        ? (0.1 * dx + up) / pixelsForFullVerticalRange * scale
                                        : (dx + 0.1 * up) / getWidth() * scale);
    if (e.mods.isShiftDown())
        delta *= fineFactor;

    // The drag accumulates in dragValue, not in the source: a source that snaps what it
    // is given does not stall the drag, and one that ran into a limit comes back at once.
    if (mod)
    {
        if (mod->isModulationBipolar())
            delta *= 0.5f;
        dragValue = std::clamp(dragValue + delta, -1.f, 1.f);
        mod->setModulationAmountFromGUI(dragValue);
    }
    else
    {
        dragValue = clampedToSource(double(dragValue) + delta);
        if (quantizeModifier(e.mods))
            source->setValueFromGUIQuantized(dragValue);
        else
            source->setValueFromGUI(dragValue);
        notifyAccessibleChange();
    }
    lastDragPosition = e.position;
    repaint();
}

void ContinuousParamEditor::mouseUp(const juce::MouseEvent &)
{
    // Not gated on the source: one that hid or vanished mid-drag must still see its
    // gesture end, or the host is left with an open gesture.
    if (mouseMode == MOUSE_DRAG)
        runEndEdit();
    mouseMode = MOUSE_NONE;
}

void ContinuousParamEditor::mouseDoubleClick(const juce::MouseEvent &)
{
    // JUCE delivers this after the second press and release, each of which already ran
    // an empty begin/end pair: hosts see two empty gestures and then the reset. Kept so,
    // deliberately; any button resets.
    if (!acceptsMouseEdits())
        return;
    editFramed([this]() { source->setValueFromGUI(source->getDefaultValue()); });
}

void ContinuousParamEditor::mouseWheelMove(const juce::MouseEvent &e,
                                           const juce::MouseWheelDetails &w)
{
    if (!acceptsMouseEdits() || std::fabs(w.deltaY) < 0.0001f)
        return;
    runBeginEdit();
    const float d = w.isReversed ? -w.deltaY : w.deltaY;
    const float fine = e.mods.isShiftDown() ? fineFactor : 1.f;
    if (auto *mod = modulationTarget())
    {
        const float delta = 2.f * d * wheelStepOfRange * fine;
        mod->setModulationAmountFromGUI(std::clamp(mod->getModulationAmount() + delta, -1.f, 1.f));
    }
    else
    {
        const float delta = d * (source->getMax() - source->getMin()) * wheelStepOfRange * fine;
        source->setValueFromGUI(clampedToSource(double(source->getValue()) + delta));
        notifyAccessibleChange();
    }
    runEndEdit();
    runWheelEditOccurred();
    repaint();
}

void ContinuousParamEditor::paint(juce::Graphics &g) { g.fillAll(juce::Colours::red); }

void ContinuousParamEditor::stepByKey(int sign, const juce::ModifierKeys &mods)
{
    const float range = source->getMax() - source->getMin();
    float v;
    if (mods.isShiftDown())
        v = clampedToSource(double(source->getValue()) + sign * range * keyStepOfRange * fineFactor);
    else if (quantizeModifier(mods))
        v = source->quantizeValue(
            clampedToSource(double(source->getValue()) + sign * source->getQuantizedStepSize()));
    else
        v = clampedToSource(double(source->getValue()) + sign * range * keyStepOfRange);
    editFramed([this, v]() { source->setValueFromGUI(v); });
}

bool ContinuousParamEditor::keyPressed(const juce::KeyPress &key)
{
    if (!accessibilityProvider->keyboardEditsEnabled)
        return false;

    enum class Action
    {
        NONE,
        STEP_DOWN,
        STEP_UP,
        POPUP,
        TYPE_IN,
        TO_MAX,
        TO_MIN,
        TO_DEFAULT
    } action{Action::NONE};

    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    // 93 is ']' among JUCE's Linux key codes: that key opens the menu.
    constexpr int menuKeyCode = 93;
    if (code == juce::KeyPress::downKey)
        action = Action::STEP_DOWN;
    else if (code == juce::KeyPress::upKey)
        action = Action::STEP_UP;
    else if (code == juce::KeyPress::F10Key && mods.isShiftDown())
        action = Action::POPUP;
    else if (code == menuKeyCode)
        action = Action::POPUP;
    else if (code == juce::KeyPress::returnKey && mods.isShiftDown())
        action = Action::TYPE_IN;
    // Home goes to the maximum and End to the minimum: deliberate, kept as users know it.
    else if (code == juce::KeyPress::homeKey)
        action = Action::TO_MAX;
    else if (code == juce::KeyPress::endKey)
        action = Action::TO_MIN;
    else if (code == juce::KeyPress::deleteKey)
        action = Action::TO_DEFAULT;

    if (!acceptsEdits())
        return false;

    // Steps, menu and type-in report the key unconsumed so it travels on to the parents.
    switch (action)
    {
    case Action::NONE:
        return false;
    case Action::STEP_DOWN:
        stepByKey(-1, mods);
        return false;
    case Action::STEP_UP:
        stepByKey(+1, mods);
        return false;
    case Action::POPUP:
        runPopupMenu(juce::ModifierKeys());
        return false;
    case Action::TYPE_IN:
        initiateTypeIn();
        return false;
    case Action::TO_MAX:
        editFramed([this]() { source->setValueFromGUI(source->getMax()); });
        return true;
    case Action::TO_MIN:
        editFramed([this]() { source->setValueFromGUI(source->getMin()); });
        return true;
    case Action::TO_DEFAULT:
        editFramed([this]() { source->setValueFromGUI(source->getDefaultValue()); });
        return true;
    }
    return false;
}

// Keyboard focus the user moved here (Tab, a click) behaves like the pointer resting on
// the editor. Focus given directly (back after a type-in, or by JUCE to a window that gets
// the system focus back) arms no value bubble: nobody rests on anything then, and the
// bubble would stay up until the focus moves on.
void ContinuousParamEditor::focusGained(FocusChangeType cause)
{
    if (cause != focusChangedDirectly)
        startHover();
    WindowPanel::keyboardFocusGained(*this, cause);
}

void ContinuousParamEditor::focusLost(FocusChangeType)
{
    endHover();
    WindowPanel::keyboardFocusLost(*this);
}

std::unique_ptr<juce::AccessibilityHandler> ContinuousParamEditor::createAccessibilityHandler()
{
    return std::make_unique<ContinuousParamEditorAH>(this);
}

void ContinuousParamEditor::initiateTypeIn()
{
    if (!source)
        return;
    auto pos = getPosition();
    NamedPanel *panel{nullptr};
    for (auto *p = getParentComponent(); p; p = p->getParentComponent())
    {
        if ((panel = dynamic_cast<NamedPanel *>(p)))
            break;
        pos += p->getPosition();
    }
    if (!panel)
        return;

    typeInOverlay = std::make_unique<TypeInOverlay>(this);
    const juce::Rectangle<int> box(pos.x, pos.y, typeInWidth, typeInHeight);
    if (!panel->getLocalBounds().contains(box))
    {
        if (panel->getWidth() < pos.x + typeInWidth)
            pos.x = panel->getWidth() - typeInWidth - 2;
        if (panel->getHeight() < pos.y + typeInHeight)
            pos.y = panel->getHeight() - typeInHeight - 2;
    }
    typeInOverlay->setBounds(pos.x, pos.y, typeInWidth, typeInHeight);
    panel->addAndMakeVisible(*typeInOverlay);
    typeInOverlay->toFront(false);
    typeInOverlay->grabKeyboardFocus();
}

void ContinuousParamEditor::dismissTypeIn()
{
    if (!typeInOverlay)
        return;
    // Dismissal runs inside the overlay's own field callbacks, so the overlay must
    // outlive this call: it waits among the dismissed ones for the next turn of the
    // message loop. Taking it out of typeInOverlay first also makes the nested
    // dismissal that the focus loss below triggers a no-op, and leaves an overlay
    // opened meanwhile untouched.
    auto &dismissed = *dismissedTypeIns.emplace_back(std::move(typeInOverlay));
    // The field still has reports in the message queue (its focus loss comes as a posted
    // message): they must reach neither a box opened meanwhile nor an editor gone by then.
    dismissed.textEditor->removeListener(&dismissed);
    if (auto *parent = dismissed.getParentComponent())
        parent->removeChildComponent(&dismissed);
    grabKeyboardFocus();
    // A message rather than a timer: JUCE frees a message it never delivered when it
    // shuts down, where a pending one-shot timer would stay behind. The boxes stay
    // this editor's, so they go with it if it goes first.
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<ContinuousParamEditor>(this)] {
        if (auto *self = safe.getComponent())
            self->dismissedTypeIns.clear();
    });
}
} // namespace ovk::jucegui::components
