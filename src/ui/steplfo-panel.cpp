/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/steplfo-panel.h"

#include <algorithm>

#include "ovk/jucegui/component_adapters/ComponentTags.h"

#include "ui/filter-model-choices.h"
#include "ui/patch-data-bindings.h"
#include "ui/plugin-editor.h"
#include "ui/step-editor.h"

namespace quorvel::plenna::ui
{
using ovk::jucegui::components::Knob;
using ovk::jucegui::components::RuledLabel;
using ToAudio = Engine::MainToAudioMsg;

namespace
{
// Labels in routeParams order. The two filter groups repeat names, and the headings tell them
// apart.
constexpr std::array<const char *, StepLFOPanel::numRoutes> routeLabels{
    "Cutoff", "Res", "Morph", "Pan", "Cutoff", "Res", "Morph", "Pan", "Pre", "Post", "Blend", "Mix", "F/Back", "Noise"};
// Indices into routeParams of the routes whose knobs onModelChanged enables: toF1Morph, toF2Morph,
// toFeedback and toNoise.
constexpr size_t f1MorphRoute = 2, f2MorphRoute = 6, feedbackRoute = 12, noiseRoute = 13;
} // namespace

// The panel title is 1-based ("StepLFO 1" for index 0). The lambdas stored here dereference
// stepEditor when they run, so it must exist before any step, count or smoothing edit, or any
// engine report, arrives.
StepLFOPanel::StepLFOPanel(PluginEditor &e, int i)
    : NamedPanel("StepLFO " + std::to_string(i + 1)), editor(e), index(i)
{
    auto &n = node();
    for (size_t s = 0; s < stepBindings.size(); ++s)
    {
        stepBindings[s] = std::make_unique<PatchContinuous>(editor, n.stepValues[s].meta.id);
        // Only edits made through this binding redraw the shape; an engine update only repaints
        // the bars.
        stepBindings[s]->onGuiSetValue = [this] { invalidateShape(true); };
    }

    stepEditor = std::make_unique<StepEditor>(*this);
    // A step arriving from the engine redraws the bars; the shape follows only the editor's own edits.
    for (auto &b : stepBindings)
        editor.paramChangeCallbacks[b->id] = [this] { stepEditor->repaint(); };
    addAndMakeVisible(*stepEditor);

    // createComponent fills both the jog and its binding; the binding is used on the next line.
    createComponent(editor, *this, n.stepCount, stepsJog, stepsBinding);
    stepsBinding->onGuiSetValue = [this] { invalidateShape(true); };
    addAndMakeVisible(*stepsJog);

    auto params = routeParams();
    for (size_t r = 0; r < numRoutes; ++r)
    {
        createComponent(editor, *this, *params[r], routeKnobs[r], routeBindings[r]);
        routeBindings[r]->labelOverride = routeLabels[r];
    }
    for (auto &k : routeKnobs)
        addAndMakeVisible(*k);

    const char *headingTexts[] = {"To Filter 1", "To Filter 2", "To Main"};
    for (size_t h = 0; h < headings.size(); ++h)
    {
        headings[h] = std::make_unique<RuledLabel>();
        headings[h]->setText(headingTexts[h]);
        addAndMakeVisible(*headings[h]);
    }

    createComponent(editor, *this, n.rate, rateKnob, rateBinding);
    rateBinding->tempoSync = true;
    addAndMakeVisible(*rateKnob);

    createComponent(editor, *this, n.smooth, smoothKnob, smoothBinding);
    // Unlike step and count edits, a smoothing edit does not repaint the editor here; the shape is
    // recomputed at its next paint.
    smoothBinding->onGuiSetValue = [this] { invalidateShape(false); };
    addAndMakeVisible(*smoothKnob);

    namespace ca = ovk::jucegui::component_adapters;
    // Each LFO gets its own block of traversal ids. Index 1 gives 10000 for the steps jog, 10001
    // for rate, 10002 for smoothing, and 10003 to 10016 for the routes. These 17 ids fit well
    // inside the 5000 gap between blocks.
    const int64_t base = 5000 * (index + 1);
    ca::setTraversalId(stepsJog.get(), base);
    ca::setTraversalId(rateKnob.get(), base + 1);
    ca::setTraversalId(smoothKnob.get(), base + 2);
    for (size_t r = 0; r < numRoutes; ++r)
        ca::setTraversalId(routeKnobs[r].get(), base + 3 + (int64_t)r);
}

StepLFOPanel::~StepLFOPanel() = default;

// Returns a reference into the editor's patch copy. index must be a valid LFO index.
Patch::StepLFONode &StepLFOPanel::node() { return editor.patchCopy.stepLfoNodes[(size_t)index]; }

std::array<Param *, StepLFOPanel::numRoutes> StepLFOPanel::routeParams()
{
    auto &n = node();
    return {&n.toF1Cutoff, &n.toF1Resonance, &n.toF1Morph, &n.toF1Pan,     &n.toF2Cutoff,
            &n.toF2Resonance, &n.toF2Morph, &n.toF2Pan,    &n.toPreGain,   &n.toPostGain,
            &n.toFilterBlend, &n.toMix,     &n.toFeedback, &n.toNoise};
}

void StepLFOPanel::invalidateShape(bool repaintEditor)
{
    stepEditor->pathValid = false;
    if (repaintEditor)
        stepEditor->repaint();
}

// The base layout can run before the constructor has made the children. smoothKnob is made after
// all the other children used here, so its presence means they all exist. An 80 px column at the
// right holds steps, rate and smoothing, and the step editor fills the rest above a 160 px route
// strip. With a 500 x 300 content area, E = 420 and F = 140.
void StepLFOPanel::resized()
{
    NamedPanel::resized();
    if (!smoothKnob)
        return;
    const auto area = getContentArea();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Both values clamp at 0, so a too-small area gives empty bounds instead of negative sizes.
    const int E = std::max(w - 80, 0), F = std::max(h - 160, 0);
    stepsJog->setBounds(x + E, y, 80, 20);
    rateKnob->setBounds(x + E + 15, y + 30, 50, 66);
    smoothKnob->setBounds(x + E + 15, y + 98, 50, 66);
    stepEditor->setBounds(x, y, E, F);

    // T is the top of the route strip. R1 and R2 are the two knob rows, 66 px apart.
    const int T = y + h - 160, R1 = T + 25, R2 = R1 + 66;
    headings[0]->setBounds(x + 4, T + 2, 112, 21);
    headings[1]->setBounds(x + 124, T + 2, 112, 21);
    headings[2]->setBounds(x + 244, T + 2, 167, 21);
    // Route n's column and row: two groups of 2 x 2 for the filters, then 3 x 2 for the main routes.
    const std::array<std::pair<int, int>, numRoutes> cells{{{10, R1},  {65, R1},  {10, R2},  {65, R2},  {130, R1},
                                                            {185, R1}, {130, R2}, {185, R2}, {250, R1}, {305, R1},
                                                            {360, R1}, {250, R2}, {305, R2}, {360, R2}}};
    // Second-row knobs are one pixel taller than first-row knobs.
    for (size_t r = 0; r < numRoutes; ++r)
        routeKnobs[r]->setBounds(x + cells[r].first, cells[r].second, 45, cells[r].second == R1 ? 66 : 67);
}

// Each morph route follows whether its filter's model and config use morph. The feedback and noise
// routes follow the routing power switches, where a value above 0.5 counts as on.
void StepLFOPanel::onModelChanged()
{
    auto &filters = editor.patchCopy.filterNodes;
    for (auto [route, f] : {std::pair{f1MorphRoute, 0}, std::pair{f2MorphRoute, 1}})
    {
        routeKnobs[route]->setEnabled(
            model_choices::morphKnobEnabled(filters[(size_t)f].filterModel, filters[(size_t)f].filterConfig));
        routeKnobs[route]->repaint();
    }
    auto &routing = editor.patchCopy.routingNode;
    routeKnobs[feedbackRoute]->setEnabled(routing.feedbackPower.value > 0.5f);
    routeKnobs[noiseRoute]->setEnabled(routing.noisePower.value > 0.5f);
    routeKnobs[feedbackRoute]->repaint();
    routeKnobs[noiseRoute]->repaint();
    // The panel repaint covers the step editor, whose paint then rebuilds the shape.
    stepEditor->pathValid = false;
    repaint();
}

void StepLFOPanel::setCurrentStep(int step)
{
    // Mode 2 draws no playhead, and an unchanged step needs no repaint, so in those cases an
    // engine report triggers no repaint.
    if (editor.graphicsMode == 2 || step == currentStep)
        return;
    currentStep = step;
    stepEditor->repaint();
}

void StepLFOPanel::setCurrentPhase(float phase)
{
    // Phase and level only place the output dot, which is drawn in mode 0 alone.
    if (editor.graphicsMode != 0)
        return;
    currentPhase = phase;
    stepEditor->repaint();
}

void StepLFOPanel::setCurrentLevel(float level)
{
    if (editor.graphicsMode != 0)
        return;
    currentLevel = level;
    stepEditor->repaint();
}

void StepLFOPanel::setStepAsUser(int step, float value)
{
    // The set goes through the binding, so it also invalidates and repaints the shape.
    auto &b = *stepBindings[(size_t)step];
    editor.pushToAudio(ToAudio::GESTURE_BEGIN, b.id);
    b.setValueFromGUI(value);
    editor.endGesture(b.id);
}

void StepLFOPanel::randomizeSteps()
{
    // Takes a fresh uniformBipolar draw for each step, and sends each as a separate gesture.
    for (int s = 0; s < (int)stepBindings.size(); ++s)
        setStepAsUser(s, editor.uniformBipolar(editor.rng));
}

void StepLFOPanel::randomizeRoutes()
{
    // Frames a set with the widget's own begin and end edit, so it counts as a user edit.
    auto asUser = [](auto &widget, auto &binding, auto value) {
        widget.onBeginEdit();
        binding.setValueFromGUI(value);
        widget.onEndEdit();
    };
    // Maps a draw u onto the binding's range: for a range of -1 to 1 and u = 0.25, the result is
    // -0.5.
    auto span = [this](const auto &b) { return b.getMin() + (b.getMax() - b.getMin()) * editor.uniformUnipolar(editor.rng); };

    asUser(*smoothKnob, *smoothBinding, span(*smoothBinding));
    asUser(*rateKnob, *rateBinding, span(*rateBinding));
    // The integer part of a draw below the maximum: the last count is never drawn.
    const float steps = (float)stepsBinding->getMin() +
                        (float)(stepsBinding->getMax() - stepsBinding->getMin()) * editor.uniformUnipolar(editor.rng);
    // With a range of 1 to 16 and u = 0.5, steps is 8.5 and the count set is 8.
    asUser(*stepsJog, *stepsBinding, (int)steps);
    for (size_t r = 0; r < numRoutes; ++r)
        asUser(*routeKnobs[r], *routeBindings[r], span(*routeBindings[r]));
    repaint();
}

// Randomizes the steps first, then the routes, count, rate and smoothing.
void StepLFOPanel::randomize()
{
    randomizeSteps();
    randomizeRoutes();
}

void StepLFOPanel::resetSteps()
{
    for (int s = 0; s < (int)stepBindings.size(); ++s)
        setStepAsUser(s, 0.f);
    repaint();
}

void StepLFOPanel::resetRoutes()
{
    // Each route returns to its binding's default, framed as a knob edit.
    for (size_t r = 0; r < numRoutes; ++r)
    {
        routeKnobs[r]->onBeginEdit();
        routeBindings[r]->setValueFromGUI(routeBindings[r]->getDefaultValue());
        routeKnobs[r]->onEndEdit();
    }
    repaint();
}
} // namespace quorvel::plenna::ui
