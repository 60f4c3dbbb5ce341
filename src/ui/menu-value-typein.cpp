/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/menu-value-typein.h"

#include "ovk/jucegui/component_adapters/ComponentTags.h"
#include "ovk/jucegui/components/ToolTip.h"

// The host's items come from the GUI shim's library, which joins this tree with the
// plug-in's gui extension; until then the menu has no host items.
#if __has_include("ovk/clap_juce_shim/menu_helper.h")
#include "ovk/clap_juce_shim/menu_helper.h"
// Defined only when the shim header exists; only then does menuForContinuous add the host's items.
#define PLENNA_HAVE_HOST_MENU_ITEMS 1
#endif

#include "ui/patch-data-bindings.h"
#include "ui/plugin-editor.h"

namespace quorvel::plenna::ui
{
namespace jcmp = ovk::jucegui::components;

// Binds to a control; patchContinuous stays null, so the control's source is what gets edited.
MenuValueTypein::MenuValueTypein(PluginEditor &e, jcmp::ContinuousParamEditor *c)
    : juce::PopupMenu::CustomComponent(false), editor(&e), control(c)
{
    makeTextEditor();
}

// Binds directly to a source; control stays null, so the Return path frames its gesture through
// the editor.
MenuValueTypein::MenuValueTypein(PluginEditor &e, PatchContinuous *source)
    : juce::PopupMenu::CustomComponent(false), editor(&e), patchContinuous(source)
{
    makeTextEditor();
}

void MenuValueTypein::makeTextEditor()
{
    textEditor = std::make_unique<juce::TextEditor>();
    textEditor->setWantsKeyboardFocus(true);
    textEditor->setIndents(2, 0);
    textEditor->addListener(this);
    addAndMakeVisible(*textEditor);
}

// The control's source takes priority; the plain source is used only while the editor still
// exists, and if neither is available the result is null.
ovk::jucegui::data::Continuous *MenuValueTypein::boundSource() const
{
    if (control && control->source)
        return control->source;
    return editor ? patchContinuous : nullptr;
}

void MenuValueTypein::getIdealSize(int &w, int &h)
{
    w = 180;
    h = 22;
}

void MenuValueTypein::resized() { textEditor->setBounds(getLocalBounds().reduced(3, 1)); }

// Fires on both showing and hiding; the callback returns early in the hidden case.
void MenuValueTypein::visibilityChanged() { startTimer(2); }

void MenuValueTypein::timerCallback()
{
    // A one-shot timer: it only delays setup until the menu has laid out its items.
    stopTimer();
    if (!editor || !textEditor->isVisible())
        return;
    auto *src = boundSource();
    auto &te = *textEditor;
    // The field starts with the current value as text, or empty when there is no source;
    // dontSendNotification means no text-change event fires.
    te.setText(src ? juce::String::fromUTF8(src->getValueAsString().c_str()) : juce::String(),
               juce::dontSendNotification);

    auto sheet = editor->style();
    const auto v = sheet->getColour(jcmp::base_styles::ValueBearing::styleClass,
                                    jcmp::base_styles::ValueBearing::value);
    const auto t = sheet->getColour(jcmp::base_styles::BaseLabel::styleClass,
                                    jcmp::base_styles::BaseLabel::labelcolor);
    te.setColour(juce::TextEditor::backgroundColourId, v.withAlpha(0.1f));
    te.setColour(juce::TextEditor::highlightColourId, v.withAlpha(0.15f));
    te.setJustification(juce::Justification::centredLeft);
    te.setColour(juce::TextEditor::outlineColourId, juce::Colours::black.withAlpha(0.f));
    te.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::black.withAlpha(0.f));
    te.setColour(juce::TextEditor::textColourId, t);
    te.setColour(juce::TextEditor::highlightedTextColourId, t);
    te.setBorder(juce::BorderSize<int>(3));
    te.applyColourToAllText(v, true);
    // Focus plus select-all means that typed text replaces the whole value.
    te.grabKeyboardFocus();
    te.selectAll();
}

void MenuValueTypein::focusOfChildComponentChanged(FocusChangeType)
{
    // Hidden means the menu is closing; a field that loses the keys while shown lost them
    // to a click in the menu or to another window, which must keep them.
    if (textEditor->hasKeyboardFocus(false) || isShowing())
        return;
    // The keys go back only to a control that is still on screen; a type-in without a control
    // leaves them where they are.
    if (auto *c = control.getComponent(); c && c->isShowing())
        c->grabKeyboardFocus();
}

void MenuValueTypein::textEditorReturnKeyPressed(juce::TextEditor &)
{
    const auto s = textEditor->getText().toStdString();
    // Empty text resets the value to its default; any other text goes to the source's own parser.
    auto set = [&s](ovk::jucegui::data::Continuous &src) {
        if (s.empty())
            src.setValueFromGUI(src.getDefaultValue());
        else
            src.setValueAsString(s);
    };
    if (control && control->source)
    {
        // The control's begin and end callbacks frame the change, and the control then takes back
        // the keys.
        control->onBeginEdit();
        set(*control->source);
        control->onEndEdit();
        control->repaint();
        control->grabKeyboardFocus();
        control->notifyAccessibleChange();
    }
    else if (patchContinuous && editor)
    {
        // A source without a control gets its gesture framed directly through the editor, and the
        // whole editor repaints.
        editor->pushToAudio(Engine::MainToAudioMsg::GESTURE_BEGIN, patchContinuous->id);
        set(*patchContinuous);
        editor->endGesture(patchContinuous->id);
        editor->repaint();
    }
    // The menu closes on both paths, whether or not the text was accepted.
    triggerMenuItem();
}

// Escape closes the menu without setting anything.
void MenuValueTypein::textEditorEscapeKeyPressed(juce::TextEditor &) { triggerMenuItem(); }

// ---- the editor's side: per-control menu and tooltip ----------------------------

void PluginEditor::popupMenuForContinuous(jcmp::ContinuousParamEditor *c)
{
    // No menu opens for a missing control, a control without a source, or a disabled control.
    if (!c || !c->source || !c->isEnabled())
        return;
    menuForContinuous(*c).showMenuAsync(juce::PopupMenu::Options().withParentComponent(this));
}

juce::PopupMenu PluginEditor::menuForContinuous(jcmp::ContinuousParamEditor &control)
{
    auto *c = &control;
    juce::PopupMenu m;
    m.addSectionHeader(juce::String::fromUTF8(c->source->getLabel().c_str()));
    m.addSeparator();
    m.addCustomItem(-1, std::make_unique<MenuValueTypein>(*this, c), nullptr, juce::String());
    m.addSeparator();
    // The item holds the control weakly; if the control is gone or has no source when the item
    // fires, nothing happens.
    m.addItem("Set to Default", [safe = juce::Component::SafePointer<jcmp::ContinuousParamEditor>(c)] {
        if (auto *ctl = safe.getComponent(); ctl && ctl->source)
        {
            ctl->source->setValueFromGUI(ctl->source->getDefaultValue());
            ctl->repaint();
        }
    });
#if PLENNA_HAVE_HOST_MENU_ITEMS
    // Host items appear only for controls tagged with a CLAP id, the tag that registerControl
    // sets.
    if (auto pid = ovk::jucegui::component_adapters::getClapParamId(c))
        ovk::clap_juce_shim::populateMenuForClapParam(m, *pid, host);
#endif
    return m;
}

void PluginEditor::addTypeinToMenu(juce::PopupMenu &m, PatchContinuous &source)
{
    m.addCustomItem(-1, std::make_unique<MenuValueTypein>(*this, &source), nullptr, juce::String());
}

namespace
{
// The title is the label, and a single row carries the value text; the size is then recomputed
// from that data.
template <typename Source> void fillTooltip(jcmp::ToolTip &tt, Source &src)
{
    tt.tooltipTitle = src.getLabel();
    tt.tooltipData.clear();
    jcmp::ToolTip::Row row;
    row.leftAlignText = src.getValueAsString();
    tt.tooltipData.push_back(row);
    tt.resetSizeFromData();
    tt.repaint();
}
} // namespace

void PluginEditor::updateTooltip(ovk::jucegui::data::Continuous *source)
{
    if (toolTip && source)
        fillTooltip(*toolTip, *source);
}

void PluginEditor::updateTooltip(ovk::jucegui::data::Discrete *source)
{
    if (toolTip && source)
        fillTooltip(*toolTip, *source);
}

void PluginEditor::showTooltipOn(juce::Component *c)
{
    if (!toolTip || !c)
        return;
    int x = 0, y = 0;
    // The offsets are summed through each parent up to the editor, which gives the position in
    // editor coordinates.
    for (auto *p = c; p && p != this; p = p->getParentComponent())
    {
        x += p->getX();
        y += p->getY();
    }
    toolTip->resetSizeFromData();
    const int tw = toolTip->getWidth(), th = toolTip->getHeight();
    const int cw = c->getWidth(), ch = c->getHeight();
    // The tooltip goes below the control if it ends above a 39 px bottom margin, otherwise 3 px
    // above it. For example, with height 600, y 500, ch 30 and th 40, 570 is not under 561, so top
    // is 457.
    const int top = (y + ch + th < getHeight() - 39) ? y + ch : y - th - 3;
    // The tooltip aligns with the control's left edge unless it would overrun the right edge; then
    // its right edge sits 3 px inside the control's right edge. For example, x 900, cw 52 and tw
    // 120 in a 1000 px editor give 829.
    const int left = (x + tw > getWidth()) ? x + cw - tw - 3 : x;
    toolTip->setTopLeftPosition(left, top);
    toolTip->setVisible(true);
}

void PluginEditor::hideTooltip()
{
    if (toolTip)
        toolTip->setVisible(false);
}
} // namespace quorvel::plenna::ui
