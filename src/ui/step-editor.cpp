/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/step-editor.h"

#include <algorithm>

#include <fmt/format.h>

#include "ovk/jucegui/components/BaseStyles.h"

#include "ui/patch-data-bindings.h"
#include "ui/plugin-editor.h"
#include "ui/steplfo-panel.h"

namespace quorvel::plenna::ui
{
namespace bs = ovk::jucegui::components::base_styles;
using ToAudio = Engine::MainToAudioMsg;

// Keeps only a reference to the panel, which owns this editor through its stepEditor pointer and
// so outlives it.
StepEditor::StepEditor(StepLFOPanel &p) : panel(p) {}

StepEditor::~StepEditor() = default;

// The shape is computed from the editor's patch copy at the component's size at the moment of the
// rebuild, and every later paint reuses it until pathValid is cleared.
void StepEditor::rebuildLfoPath()
{
    if (pathValid)
        return;
    path = preview.shape(panel.editor.patchCopy, panel.index, (float)getWidth(), (float)getHeight());
    pathValid = true;
}

// Maps the pointer to a step and a value. With a 320 x 100 editor, steps are 20 wide, so x = 45
// falls in step 2, and y = 25 gives 0.5. Each step touched in one stroke gets its own gesture:
// moving to another step ends the previous step's gesture before beginning the new one.
void StepEditor::adjustValue(juce::Point<float> position, bool isEnd, bool isDoubleClick)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    const int k = stepUnder(position.x, w);
    const float value = isDoubleClick ? 0.f : stepValueAt(position.y, h);
    auto &binding = *panel.stepBindings[(size_t)k];

    if (k != lastEditedStep)
    {
        // -1 means no gesture is open yet, as at the start of a stroke, so there is nothing to
        // end.
        if (lastEditedStep >= 0)
            panel.editor.pushToAudio(ToAudio::GESTURE_END, panel.stepBindings[(size_t)lastEditedStep]->id);
        panel.editor.pushToAudio(ToAudio::GESTURE_BEGIN, binding.id);
        lastEditedStep = k;
    }
    // The panel hooks this binding's GUI set to invalidate the cached shape and repaint.
    binding.setValueFromGUI(value);
    hoverStep = k;
    // The stroke's last event closes the open gesture and hides the value text. lastEditedStep
    // keeps the closed step until the next press resets it.
    if (isEnd)
    {
        panel.editor.endGesture(binding.id);
        hoverStep = -1;
    }
    repaint();
}

void StepEditor::mouseDown(const juce::MouseEvent &e)
{
    if (e.mods.isPopupMenu())
    {
        // A popup-menu click edits nothing. Its x is clamped, so a click at the edge still names a
        // step from 0 to 15.
        showPopup(stepUnder((float)std::clamp(e.x, 0, getWidth()), (float)getWidth()));
        return;
    }
    // Starts a new stroke. Forgetting the previous step makes adjustValue open a fresh gesture
    // instead of ending one that mouseUp already closed.
    lastEditedStep = -1;
    adjustValue(e.position, false, false);
}

void StepEditor::mouseDrag(const juce::MouseEvent &e)
{
    if (e.mods.isPopupMenu())
        return;
    adjustValue(e.position, false, false);
}

void StepEditor::mouseUp(const juce::MouseEvent &e)
{
    if (e.mods.isPopupMenu())
        return;
    adjustValue(e.position, true, false);
}

void StepEditor::mouseDoubleClick(const juce::MouseEvent &e)
{
    if (e.mods.isPopupMenu())
        return;
    // Sets the step under the pointer to 0, opening and closing its gesture in the one call.
    lastEditedStep = -1;
    adjustValue(e.position, true, true);
}

void StepEditor::showPopup(int step)
{
    // The menu is shown asynchronously, so its actions run after this returns.
    stepMenu(step).showMenuAsync(juce::PopupMenu::Options().withParentComponent(&panel.editor));
}

juce::PopupMenu StepEditor::stepMenu(int step)
{
    // Steps are 1-based in the header: step 3 of the LFO with index 0 reads "Step LFO 1, Step 4".
    step = std::clamp(step, 0, 15);
    juce::PopupMenu menu;
    menu.addSectionHeader("Step LFO " + juce::String(panel.index + 1) + ", Step " + juce::String(step + 1));
    menu.addSeparator();
    panel.editor.addTypeinToMenu(menu, *panel.stepBindings[(size_t)step]);
    menu.addSeparator();
    // The menu outlives this call. The safe pointer turns null if the editor is deleted, so each
    // item checks it before calling the panel member.
    juce::Component::SafePointer<StepEditor> self(this);
    auto onPanel = [self](void (StepLFOPanel::*op)()) {
        return [self, op] {
            if (self)
                (self->panel.*op)();
        };
    };
    menu.addItem("Reset Steps", onPanel(&StepLFOPanel::resetSteps));
    menu.addItem("Reset Mod Routes", onPanel(&StepLFOPanel::resetRoutes));
    menu.addSeparator();
    menu.addItem("Randomize Steps", onPanel(&StepLFOPanel::randomizeSteps));
    menu.addItem("Randomize Mod Routes", onPanel(&StepLFOPanel::randomizeRoutes));
    return menu;
}

void StepEditor::paint(juce::Graphics &g)
{
    auto sheet = panel.style();
    // Without a style sheet, every colour is red.
    auto colour = [&](const auto &cls, const auto &prop) { return sheet ? sheet->getColour(cls, prop) : juce::Colours::red; };
    const auto gutter = colour(bs::ValueGutter::styleClass, bs::ValueGutter::gutter);
    const auto outline = colour(bs::Outlined::styleClass, bs::Outlined::outline);
    const auto value = colour(bs::ValueBearing::styleClass, bs::ValueBearing::value);
    const auto highlight = colour(bs::ValueBearing::styleClass, bs::ValueBearing::value_hover).withAlpha(0.5f);
    const auto labelColour = colour(bs::BaseLabel::styleClass, bs::BaseLabel::labelcolor);

    const int w = getWidth(), h = getHeight();
    // Each of the 16 steps is w / 16 wide, and the first stepCount of them are active. With w =
    // 320 and a count of 10, sw = 20 and the full-colour gutter covers 200 px; the remaining 120
    // px are drawn at 30 % alpha.
    const float sw = (float)w / 16.f;
    const float S = panel.node().stepCount.value;
    const int N = (int)S;
    const int A = std::max((int)(sw * S), 0);

    g.setColour(gutter);
    g.fillRect(0, 0, A, h);
    g.setColour(gutter.withAlpha(0.3f));
    g.fillRect(A, 0, std::max(w - A, 0), h);

    // Bars start at the centre line m. With h = 100, v = 0.5 fills y 25 to 50, and v = -0.4 fills
    // y 50 to 70. Each bar is inset by 1 px on both sides.
    const int m = h / 2;
    for (int i = 0; i < 16; ++i)
    {
        const float v = panel.stepBindings[(size_t)i]->getValue();
        g.setColour(i >= N ? value.withAlpha(0.3f) : value);
        const float x = (float)i * sw + 1.f;
        if (v >= 0.f)
            g.fillRect(x, (float)m * (1.f - v), sw - 2.f, v * (float)m);
        else
            g.fillRect(x, (float)h * 0.5f, sw - 2.f, (float)m * -v);
    }

    g.setColour(outline);
    g.drawRect(0, 0, w, h, 1);
    // Dividers are drawn only at the right edge of each active step.
    for (int i = 1; i <= N; ++i)
        g.drawVerticalLine((int)((float)i * sw), 0.f, (float)h);
    g.drawHorizontalLine(h / 2, 0.f, (float)w);

    if (hoverStep >= 0)
    {
        const float v = panel.stepBindings[(size_t)hoverStep]->getValue();
        auto font = sheet ? sheet->getFont(bs::BaseLabel::styleClass, bs::BaseLabel::labelfont) : juce::Font(8.f);
        g.setFont(font.withHeight(8.f));
        g.setColour(labelColour);
        // The value text goes on the side of the centre line opposite a positive bar, so it is not
        // drawn over the bar.
        const bool above = v > 0.f;
        const int y = above ? h / 2 + 2 : h / 2 - 16;
        g.drawText(fmt::format("{:.2f}", v), (int)((float)hoverStep * sw), y, (int)sw, 14,
                   above ? juce::Justification::centredTop : juce::Justification::centredBottom, false);
    }

    // Mode 2 shows no playhead. Mode 0 adds the output dot, placed across the step by phase and
    // vertically by level, from +1 at the top to -1 at the bottom.
    const int graphics = panel.editor.graphicsMode;
    if (graphics != 2 && panel.currentStep >= 0 && panel.currentStep < 16)
    {
        g.setColour(highlight);
        g.drawRect(juce::Rectangle<float>((float)panel.currentStep * sw, 0.f, sw, (float)h), 1.f);
        if (graphics == 0)
        {
            g.setColour(labelColour);
            g.fillEllipse(((float)panel.currentStep + panel.currentPhase) * sw - 2.f,
                          (1.f - panel.currentLevel) * (float)h * 0.5f - 2.f, 5.f, 5.f);
        }
    }

    // Drawn last, so the shape lies over the bars and the playhead.
    rebuildLfoPath();
    if (!path.isEmpty())
    {
        g.setColour(labelColour);
        g.strokePath(path, juce::PathStrokeType(1.f));
    }
}
} // namespace quorvel::plenna::ui
