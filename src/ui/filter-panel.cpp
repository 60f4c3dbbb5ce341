/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/filter-panel.h"

#include <algorithm>
#include <random>

#include "ovk/jucegui/component_adapters/ComponentTags.h"
#include "ovk/jucegui/components/ToggleButton.h"

#include "ui/filter-curve.h"
#include "ui/filter-model-choices.h"
#include "ui/patch-data-bindings.h"
#include "ui/plugin-editor.h"
#include "ui/steplfo-panel.h"

namespace quorvel::plenna::ui
{
namespace mc = model_choices;
namespace fpp = ovk::filtersplusplus;
using ovk::jucegui::components::Knob;
using ovk::jucegui::components::MenuButton;

// The first title counts from one, so index 0 is titled "Filter 1"; onModelChanged later adds the
// model and configuration text to it.
FilterPanel::FilterPanel(PluginEditor &e, int i)
    : NamedPanel("Filter " + std::to_string(i + 1)), editor(e), index(i)
{
    setTogglable(true);

    // The Active toggle lives in the header and is not a factory control: its
    // gestures are framed here.
    const auto activeId = node().active.meta.id;
    // The header toggle reads and writes the Active parameter through this binding, which is a
    // member and lives as long as the panel.
    activeBinding = std::make_unique<PatchDiscrete>(editor, activeId);
    setToggleDataSource(activeBinding.get());
    // Begin and end are sent separately, so the host sees one gesture per click, framed through
    // the editor.
    toggleButton->onBeginEdit = [this, activeId] {
        editor.pushToAudio(Engine::MainToAudioMsg::GESTURE_BEGIN, activeId);
    };
    toggleButton->onEndEdit = [this, activeId] { editor.endGesture(activeId); };
    // Active changes whether most controls are enabled, so both a click here and a change from the
    // host rerun onModelChanged.
    activeBinding->onGuiSetValue = [this] { onModelChanged(); };
    // Assigning into paramChangeCallbacks replaces any callback already stored for this id.
    editor.paramChangeCallbacks[activeId] = [this] { onModelChanged(); };

    // The curve is made before any knob, and resized uses its presence to tell that construction
    // has finished.
    curve = std::make_unique<FilterCurve>(*this);
    addAndMakeVisible(*curve);

    auto &n = node();
    createComponent(editor, *this, n.cutoff, cutoffKnob, cutoffBinding);
    createComponent(editor, *this, n.resonance, resonanceKnob, resonanceBinding);
    createComponent(editor, *this, n.morph, morphKnob, morphBinding);
    createComponent(editor, *this, n.pan, panKnob, panBinding);
    // These short labels replace the parameters' metadata names in getLabel.
    cutoffBinding->labelOverride = "Cutoff";
    resonanceBinding->labelOverride = "Res";
    morphBinding->labelOverride = "Morph";
    panBinding->labelOverride = "Pan";
    // A GUI edit or a host change of cutoff, resonance or morph asks for a new curve; pan is left
    // out, so its edits do not.
    for (auto *binding : {cutoffBinding.get(), resonanceBinding.get(), morphBinding.get()})
    {
        binding->onGuiSetValue = [this] { curve->requestUpdate(); };
        editor.paramChangeCallbacks[binding->id] = [this] { curve->requestUpdate(); };
    }
    for (auto *knob : {cutoffKnob.get(), resonanceKnob.get(), morphKnob.get(), panKnob.get()})
        addAndMakeVisible(*knob);

    // A click opens the menu; a jog steps through the same list by delta without opening it.
    modelButton = std::make_unique<MenuButton>();
    modelButton->onClick = [this] { showModelMenu(); };
    modelButton->onJog = [this](int d) { jogModel(d); };
    addAndMakeVisible(*modelButton);
    configButton = std::make_unique<MenuButton>();
    configButton->onClick = [this] { showConfigMenu(); };
    configButton->onJog = [this](int d) { jogConfig(d); };
    addAndMakeVisible(*configButton);

    // The part buttons start hidden; onModelChanged shows them or the single config button,
    // depending on configMode.
    for (int part = 0; part < 4; ++part)
    {
        partButtons[(size_t)part] = std::make_unique<MenuButton>();
        partButtons[(size_t)part]->onClick = [this, part] { showConfigStructuredMenu(part); };
        addChildComponent(*partButtons[(size_t)part]);
    }

    namespace ca = ovk::jucegui::component_adapters;
    // Each panel gets its own block of traversal ids. For index 0 the toggle is 1000, the knobs
    // are 1001 to 1004, the model and config buttons are 1005 and 1006, and the part buttons are
    // 1007 to 1010. Index 1 starts at 2000.
    const int64_t base = 1000 * (index + 1);
    ca::setTraversalId(toggleButton.get(), base);
    int64_t next = base + 1;
    for (juce::Component *c : {(juce::Component *)cutoffKnob.get(), (juce::Component *)resonanceKnob.get(),
                               (juce::Component *)morphKnob.get(), (juce::Component *)panKnob.get(),
                               (juce::Component *)modelButton.get(), (juce::Component *)configButton.get()})
        ca::setTraversalId(c, next++);
    for (auto &b : partButtons)
        ca::setTraversalId(b.get(), next++);
}

FilterPanel::~FilterPanel() = default;

// Returns a reference into the editor's patch copy, so writes made through it are what
// pushFilterSetup later sends; index must be a valid filterNodes position.
Patch::FilterNode &FilterPanel::node() { return editor.patchCopy.filterNodes[(size_t)index]; }

void FilterPanel::resized()
{
    NamedPanel::resized();
    // The base lays out while the header toggle is being made, before any child of ours exists.
    if (!curve)
        return;
    const auto area = getContentArea();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int Hp = getHeight();
    // The lowest 105 px of the panel hold the control row: ky is the top of that row, and kh is
    // the content height left below it, floored at zero.
    const int ky = y + Hp - 105, kh = std::max(h - (Hp - 105), 0);
    // The buttons start 260 px in, to the right of the knobs, and w2 is their width; with w 400,
    // w2 is 140 and half is 70.
    const int w2 = std::max(w - 260, 0), half = w2 / 2;

    curve->setBounds(x, y, w, std::max(Hp - 110, 0));
    int kx = x + 5;
    // The knobs are 52 px wide on a 65 px pitch, at x+5, x+70, x+135 and x+200, so the last one
    // ends at x+252.
    for (auto *knob : {cutoffKnob.get(), resonanceKnob.get(), morphKnob.get(), panKnob.get()})
    {
        knob->setBounds(kx, ky, 52, kh);
        kx += 65;
    }
    modelButton->setBounds(x + 260, ky, w2, 20);
    // The single config button and part buttons 0 and 1 share this row; configMode decides which
    // of them are visible.
    configButton->setBounds(x + 260, ky + 22, w2, 20);
    // With w2 140 and half 70, the left column is 72 px wide at x+260 and the right column is 68
    // px wide at x+332, so together they fill w2.
    const int leftWidth = std::max(w2 - (half - 2), 0), rightWidth = std::max(w2 - half - 2, 0);
    partButtons[0]->setBounds(x + 260, ky + 22, leftWidth, 20);
    partButtons[1]->setBounds(x + 260 + half + 2, ky + 22, rightWidth, 20);
    partButtons[2]->setBounds(x + 260, ky + 44, leftWidth, 20);
    partButtons[3]->setBounds(x + 260 + half + 2, ky + 44, rightWidth, 20);
}

void FilterPanel::onModelChanged()
{
    // The mode is read again on every refresh, so a changed user default takes effect at the next
    // model change; without a defaults provider, mode 0 is used.
    configMode = editor.defaultsProvider ? editor.readMenuDefault(Defaults::modelConfigMode) : 0;
    auto &n = node();
    const std::string modelName = fpp::toString(n.filterModel);
    const std::string configText = n.filterConfig.toString();

    setName(juce::String::fromUTF8(("Filter " + std::to_string(index + 1) + ": " + modelName + " " + configText).c_str()));
    curve->requestUpdate();
    modelButton->setLabelAndTitle(modelName, modelName);
    configButton->setLabelAndTitle(configText, configText);

    for (int part = 0; part < 4; ++part)
    {
        auto &button = *partButtons[(size_t)part];
        // A part the model does not use gets an empty, disabled button; the switch below decides
        // whether it is visible.
        if (!mc::partUsed(n.filterModel, (mc::Part)part))
        {
            button.setLabelAndTitle("", "");
            button.setEnabled(false);
            continue;
        }
        const auto value = mc::partValue(n.filterConfig, (mc::Part)part);
        // A used part whose value is 0 reads "-", which is the "None" item of its menu.
        const std::string text = value == 0 ? std::string("-") : mc::partText((mc::Part)part, value);
        button.setLabelAndTitle(text, text);
        button.setEnabled(true);
    }

    // Mode 0 shows only the list button, mode 1 shows all four part buttons, and mode 2 shows
    // those that fourHideVisibility marks; any other value leaves visibility unchanged.
    switch (configMode)
    {
    case 0:
        for (auto &b : partButtons)
            b->setVisible(false);
        configButton->setVisible(true);
        break;
    case 1:
        for (auto &b : partButtons)
            b->setVisible(true);
        configButton->setVisible(false);
        break;
    case 2:
        updateFourHideMenuVisibility();
        configButton->setVisible(false);
        break;
    default:
        break;
    }

    // Active is stored as a float and counts as on above 0.5; the pan knob and the part buttons
    // keep their enablement either way.
    const bool active = n.active.value > 0.5f;
    cutoffKnob->setEnabled(active);
    resonanceKnob->setEnabled(active);
    // Morph needs an active filter and also a model and configuration that mc::morphKnobEnabled
    // accepts.
    morphKnob->setEnabled(active && mc::morphKnobEnabled(n.filterModel, n.filterConfig));
    modelButton->setEnabled(active);
    configButton->setEnabled(active);
    curve->setEnabled(active);
    repaint();
}

void FilterPanel::updateFourHideMenuVisibility()
{
    if (configMode != 2)
        return;
    const auto shown = mc::fourHideVisibility(node().filterModel, node().filterConfig);
    for (size_t part = 0; part < 4; ++part)
        partButtons[part]->setVisible(shown[part]);
}

void FilterPanel::onIdle() { curve->pollResult(editor.graphicsMode); }

// The engine gets the new setup before the panel refreshes; the step-LFO panels refresh only when
// asked, and null entries are skipped.
void FilterPanel::applyModelSettings(bool lfoPanels)
{
    editor.pushFilterSetup(index);
    onModelChanged();
    if (lfoPanels)
        for (auto &p : editor.stepLfoPanels)
            if (p)
                p->onModelChanged();
}

// Async menus return at once and their item lambdas run later, which is why the items hold the
// panel through a SafePointer.
void FilterPanel::showModelMenu() { modelMenu().showMenuAsync(juce::PopupMenu::Options().withParentComponent(&editor)); }

void FilterPanel::showConfigMenu() { configMenu().showMenuAsync(juce::PopupMenu::Options().withParentComponent(&editor)); }

void FilterPanel::showConfigStructuredMenu(int part)
{
    configStructuredMenu(part).showMenuAsync(juce::PopupMenu::Options().withParentComponent(&editor));
}

juce::PopupMenu FilterPanel::modelMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Filter Models");
    menu.addSeparator();
    // An item chosen after the panel is deleted finds self null and does nothing.
    juce::Component::SafePointer<FilterPanel> self(this);
    for (auto model : mc::modelOrder)
        menu.addItem(juce::String::fromUTF8(fpp::toString(model).c_str()), [self, model] {
            if (!self)
                return;
            self->node().filterModel = model;
            // The configuration is reset to the new model's first, because the old one belongs to
            // the previous model.
            self->node().filterConfig = mc::firstConfiguration(model);
            self->applyModelSettings(true);
        });
    menu.addSeparator();
    menu.addSubMenu("Configuration UI", editor.configDisplayMenu());
    return menu;
}

juce::PopupMenu FilterPanel::configMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Filter Models");
    menu.addSeparator();
    const auto model = node().filterModel;
    const auto configs = mc::sortedConfigurations(model);
    // A model with no configurations, or only the default one, gets a placeholder header instead
    // of items.
    if (configs.empty() || (configs.size() == 1 && configs.front() == fpp::ModelConfig{}))
    {
        menu.addSectionHeader("No Sub-Configurations");
    }
    else
    {
        juce::Component::SafePointer<FilterPanel> self(this);
        for (size_t i = 0; i < configs.size(); ++i)
        {
            if (mc::separatorBefore(configs, i))
                menu.addSeparator();
            const auto config = configs[i];
            menu.addItem(juce::String::fromUTF8(config.toString().c_str()), [self, model, config] {
                // A configuration of another model would leave the filter unusable.
                if (!self || self->node().filterModel != model)
                    return;
                self->node().filterConfig = config;
                self->applyModelSettings(true);
            });
        }
    }
    return menu;
}

juce::PopupMenu FilterPanel::configStructuredMenu(int partNumber)
{
    // A part number outside 0 to 3 gives an empty menu.
    if (partNumber < 0 || partNumber > 3)
        return {};
    const auto part = (mc::Part)partNumber;
    const auto model = node().filterModel;
    // The model and configuration are captured now, and a chosen item is resolved against this
    // snapshot.
    const auto current = node().filterConfig;

    juce::PopupMenu menu;
    menu.addSectionHeader(mc::partTitles[(size_t)part]);
    menu.addSeparator();
    juce::Component::SafePointer<FilterPanel> self(this);
    for (auto [value, available] : mc::partChoices(model, current, part))
    {
        // In mode 2 unavailable values are left out; in the other modes they appear disabled, and
        // the current value gets a tick.
        if (configMode == 2 && !available)
            continue;
        const std::string text = value == 0 ? std::string("None") : mc::partText(part, value);
        menu.addItem(juce::String::fromUTF8(text.c_str()), available, value == mc::partValue(current, part),
                     [self, model, current, part, value = value] {
                         // A state load while the menu was open: the choice belongs to the old model.
                         if (!self || self->node().filterModel != model)
                             return;
                         // mc::resolveStructuredChoice combines the captured configuration and the
                         // new value of this one part into a full configuration.
                         self->node().filterConfig = mc::resolveStructuredChoice(model, current, part, value);
                         self->applyModelSettings(true);
                         if (self->configMode == 2)
                             self->updateFourHideMenuVisibility();
                     });
    }
    return menu;
}

void FilterPanel::jogModel(int delta)
{
    // The model's position and delta go through mc::jogWrap over modelOrder.size() entries; the
    // configuration then resets to the first one of the new model.
    const int p = mc::jogWrap(mc::modelPosition(node().filterModel), delta, (int)mc::modelOrder.size());
    const auto model = mc::modelOrder[(size_t)p];
    node().filterModel = model;
    node().filterConfig = mc::firstConfiguration(model);
    applyModelSettings(true);
}

void FilterPanel::jogConfig(int delta)
{
    const auto configs = mc::sortedConfigurations(node().filterModel);
    if (configs.empty())
    {
        node().filterConfig = {};
    }
    else
    {
        auto it = std::find(configs.begin(), configs.end(), node().filterConfig);
        // A configuration that is not in the list counts as position -1 when it goes to jogWrap.
        const int current = it == configs.end() ? -1 : (int)(it - configs.begin());
        node().filterConfig = configs[(size_t)mc::jogWrap(current, delta, (int)configs.size())];
    }
    applyModelSettings(true);
}

std::array<std::pair<Knob *, PatchContinuous *>, 4> FilterPanel::knobsAndBindings()
{
    return {{{cutoffKnob.get(), cutoffBinding.get()},
             {resonanceKnob.get(), resonanceBinding.get()},
             {morphKnob.get(), morphBinding.get()},
             {panKnob.get(), panBinding.get()}}};
}

// The knob's own begin and end callbacks run around the set, so a value set by code is framed as a
// gesture, as a drag is.
void FilterPanel::editAsUser(Knob &knob, PatchContinuous &binding, float value)
{
    knob.onBeginEdit();
    binding.setValueFromGUI(value);
    knob.onEndEdit();
}

void FilterPanel::randomize()
{
    // Only positions 1 to 13 of modelOrder are drawn, so position 0 is never chosen and modelOrder
    // needs at least 14 entries.
    std::uniform_int_distribution<int> modelDraw(1, 13);
    const auto model = mc::modelOrder[(size_t)modelDraw(editor.rng)];
    node().filterModel = model;
    const auto configs = mc::sortedConfigurations(model);
    // The last configuration is never drawn; a list too short for that gives its first.
    if (configs.size() >= 2)
        node().filterConfig = configs[(size_t)std::uniform_int_distribution<int>(0, (int)configs.size() - 2)(editor.rng)];
    else
        node().filterConfig = configs.empty() ? fpp::ModelConfig{} : configs.front();

    for (auto [knob, binding] : knobsAndBindings())
    {
        // u is mapped linearly onto the binding's range: with min -1 and max 1, u 0.25 gives -0.5.
        const float u = editor.uniformUnipolar(editor.rng);
        editAsUser(*knob, *binding, binding->getMin() + u * (binding->getMax() - binding->getMin()));
    }
    applyModelSettings(true);
}

// Active is left unchanged; only the model, the configuration and the four knobs are reset.
void FilterPanel::resetFilter()
{
    node().filterModel = fpp::FilterModel::None;
    node().filterConfig = {};
    for (auto [knob, binding] : knobsAndBindings())
        editAsUser(*knob, *binding, binding->getDefaultValue());
    applyModelSettings(true);
}

// The parameter id is ignored, and any edit that ends asks for a new curve.
void FilterPanel::endEdit(int) { curve->requestUpdate(); }
} // namespace quorvel::plenna::ui
