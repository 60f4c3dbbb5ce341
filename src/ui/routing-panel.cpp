/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/routing-panel.h"

#include <algorithm>
#include <cmath>

#include "ovk/jucegui/component_adapters/ComponentTags.h"
#include "ovk/jucegui/components/GlyphPainter.h"

#include "ui/patch-data-bindings.h"
#include "ui/plugin-editor.h"

namespace quorvel::plenna::ui
{
using namespace ovk::jucegui::components;

// Builds one widget per routing parameter of the editor's patch copy through createComponent. The
// mode switch and both power toggles rerun editor.resetEnablement both when the user sets them and
// when the engine reports a value for their id, so the feedback and noise enablement and the
// choice of blend knob follow either source.
RoutingPanel::RoutingPanel(PluginEditor &e) : NamedPanel("Main"), editor(e)
{
    auto &r = editor.patchCopy.routingNode;
    auto resetEnablement = [this] { editor.resetEnablement(); };

    createComponent(editor, *this, r.mode, modeSwitch, modeBinding);
    addAndMakeVisible(*modeSwitch);
    modeBinding->onGuiSetValue = resetEnablement;
    editor.paramChangeCallbacks[modeBinding->id] = resetEnablement;

    retriggerLabel = std::make_unique<Label>();
    retriggerLabel->setText("Retrigger");
    addAndMakeVisible(*retriggerLabel);

    createComponent(editor, *this, r.retrigger, retriggerJog, retriggerBinding);
    addAndMakeVisible(*retriggerJog);

    createComponent(editor, *this, r.feedback, feedbackKnob, feedbackBinding);
    createComponent(editor, *this, r.preGain, preGainKnob, preGainBinding);
    createComponent(editor, *this, r.postGain, postGainKnob, postGainBinding);
    createComponent(editor, *this, r.mix, mixKnob, mixBinding);
    createComponent(editor, *this, r.noiseLevel, noiseKnob, noiseBinding);
    noiseBinding->labelOverride = "Noise";
    createComponent(editor, *this, r.filterBlendSerial, blendSerialKnob, blendSerialBinding);
    blendSerialBinding->labelOverride = "Blend";
    createComponent(editor, *this, r.filterBlendParallel, blendParallelKnob, blendParallelBinding);
    blendParallelBinding->labelOverride = "Blend";
    for (auto *k : {feedbackKnob.get(), preGainKnob.get(), postGainKnob.get(), mixKnob.get(), noiseKnob.get(),
                    blendSerialKnob.get()})
        addAndMakeVisible(*k);
    // Added hidden: this knob shares its bounds with the serial blend knob, and enableFB shows
    // exactly one of the two.
    addChildComponent(*blendParallelKnob);

    // The tuples hold pointers to the member smart pointers, so createComponent fills the members
    // themselves rather than copies.
    for (auto [param, toggle, binding] :
         {std::tuple{&r.feedbackPower, &feedbackPowerToggle, &feedbackPowerBinding},
          std::tuple{&r.noisePower, &noisePowerToggle, &noisePowerBinding}})
    {
        createComponent(editor, *this, *param, *toggle, *binding);
        (*toggle)->setGlyph(GlyphPainter::POWER);
        addAndMakeVisible(**toggle);
        (*binding)->onGuiSetValue = resetEnablement;
        editor.paramChangeCallbacks[(*binding)->id] = resetEnablement;
    }

    createComponent(editor, *this, r.oversample, oversampleToggle, oversampleBinding);
    oversampleToggle->setDrawMode(ToggleButton::DrawMode::LABELED);
    oversampleToggle->label = "Oversample";
    addAndMakeVisible(*oversampleToggle);

    // Sets the first enablement and blend visibility from the patch copy before the panel is
    // shown.
    enableFB();

    // Traversal ids run from 300 to 311 in the order of this list, which differs from the order
    // the widgets were created in.
    int64_t id = 300;
    for (juce::Component *c :
         std::initializer_list<juce::Component *>{modeSwitch.get(), oversampleToggle.get(), retriggerJog.get(),
                                                  preGainKnob.get(), postGainKnob.get(), blendSerialKnob.get(),
                                                  blendParallelKnob.get(), mixKnob.get(), feedbackPowerToggle.get(),
                                                  feedbackKnob.get(), noisePowerToggle.get(), noiseKnob.get()})
        ovk::jucegui::component_adapters::setTraversalId(c, id++);
}

RoutingPanel::~RoutingPanel() = default;

void RoutingPanel::resized()
{
    NamedPanel::resized();
    // resized can run before the constructor has built the widgets; oversampleToggle is made after
    // all the others that are laid out here.
    if (!oversampleToggle)
        return;
    const auto area = getContentArea();
    const int x = area.getX(), y = area.getY(), w = area.getWidth();
    // W keeps a 2 px margin each side, and knobs are 30 px narrower and indented 15 px further;
    // for example, a content width of 120 gives W = 116 and K = 86.
    const int W = std::max(w - 4, 0), K = std::max(W - 30, 0);
    modeSwitch->setBounds(x + 2, y, W, 70);
    oversampleToggle->setBounds(x + 2, y + 73, W, 20);
    retriggerLabel->setBounds(x + 2, y + 95, W, 18);
    retriggerJog->setBounds(x + 2, y + 115, W, 20);
    // The knobs are 75 px tall on a 77 px pitch, from y + 149 down to y + 534.
    preGainKnob->setBounds(x + 17, y + 149, K, 75);
    postGainKnob->setBounds(x + 17, y + 226, K, 75);
    blendSerialKnob->setBounds(x + 17, y + 303, K, 75);
    blendParallelKnob->setBounds(x + 17, y + 303, K, 75);
    mixKnob->setBounds(x + 17, y + 380, K, 75);
    feedbackKnob->setBounds(x + 17, y + 457, K, 75);
    noiseKnob->setBounds(x + 17, y + 534, K, 75);
    // Each power toggle overlaps its knob's top-left corner, 10 px left and 4 px up; the feedback
    // toggle spans the knob's width, the noise toggle only 15 px.
    feedbackPowerToggle->setBounds(feedbackKnob->getX() - 10, feedbackKnob->getY() - 4, feedbackKnob->getWidth(), 15);
    noisePowerToggle->setBounds(noiseKnob->getX() - 10, noiseKnob->getY() - 4, 15, 15);
}

void RoutingPanel::enableFB()
{
    auto &r = editor.patchCopy.routingNode;
    // A power value above 0.5 counts as on.
    feedbackKnob->setEnabled(r.feedbackPower.value > 0.5f);
    feedbackKnob->repaint();
    noiseKnob->setEnabled(r.noisePower.value > 0.5f);
    noiseKnob->repaint();
    // The mode value is a float in the patch, so it is cast to int before being compared with
    // Engine::SERIAL.
    const bool serial = (int)r.mode.value == Engine::SERIAL;
    blendSerialKnob->setVisible(serial);
    blendParallelKnob->setVisible(!serial);
}

void RoutingPanel::randomize()
{
    // Draws uniformly from 0 to 1 using the editor's shared generator.
    auto draw = [this] { return editor.uniformUnipolar(editor.rng); };
    // Wrapping the set in begin and end edit makes the change travel like a user's gesture on that
    // widget.
    auto asUser = [](auto &widget, auto &binding, auto value) {
        widget.onBeginEdit();
        binding.setValueFromGUI(value);
        widget.onEndEdit();
    };
    struct Continuous
    {
        Knob *knob;
        PatchContinuous *binding;
        float share;
    };
    // Feedback stays below 0.8 of its range: more would run away at high resonance.
    for (auto c : {Continuous{preGainKnob.get(), preGainBinding.get(), 1.f},
                   Continuous{postGainKnob.get(), postGainBinding.get(), 1.f},
                   Continuous{blendSerialKnob.get(), blendSerialBinding.get(), 1.f},
                   Continuous{blendParallelKnob.get(), blendParallelBinding.get(), 1.f},
                   Continuous{mixKnob.get(), mixBinding.get(), 1.f},
                   Continuous{feedbackKnob.get(), feedbackBinding.get(), 0.8f},
                   Continuous{noiseKnob.get(), noiseBinding.get(), 1.f}})
    {
        // The value is lo + share × (hi − lo) × draw; for example, a 0 to 1 feedback range, a
        // share of 0.8 and a draw of 0.5 give 0.4.
        const float lo = c.binding->getMin(), hi = c.binding->getMax();
        asUser(*c.knob, *c.binding, lo + c.share * (hi - lo) * draw());
    }
    for (auto [widget, binding] :
         {std::pair<DiscreteParamEditor *, PatchDiscrete *>{modeSwitch.get(), modeBinding.get()},
          std::pair<DiscreteParamEditor *, PatchDiscrete *>{retriggerJog.get(), retriggerBinding.get()},
          std::pair<DiscreteParamEditor *, PatchDiscrete *>{feedbackPowerToggle.get(), feedbackPowerBinding.get()},
          std::pair<DiscreteParamEditor *, PatchDiscrete *>{noisePowerToggle.get(), noisePowerBinding.get()}})
    {
        const float lo = binding->param->meta.minVal, hi = binding->param->meta.maxVal;
        // The value is rounded to the nearest choice, so the two end choices get half the chance
        // of the inner ones; for example, a range of 0 to 2 with a draw of 0.8 gives 1.6, which
        // rounds to 2.
        asUser(*widget, *binding, (int)std::lround(lo + (hi - lo) * draw()));
    }
    // Reapplies enablement and blend visibility after the mode and power toggles were redrawn.
    enableFB();
    repaint();
}
} // namespace quorvel::plenna::ui
