/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ui/plugin-editor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "ovk/jucegui/component_adapters/ComponentTags.h"
#include "ovk/jucegui/components/ComponentStyles.h"
#include "ovk/plugininfra/log.h"
#include "ovk/plugininfra/version_information.h"

#include "ui/filter-panel.h"
#include "ui/preset-data-binding.h"
#include "ui/routing-panel.h"
#include "ui/steplfo-panel.h"

namespace quorvel::plenna::ui
{
namespace jcmp = ovk::jucegui::components;
namespace jstl = ovk::jucegui::style;
using ToAudio = Engine::MainToAudioMsg;
using FromAudio = Engine::AudioToUIMsg;

namespace
{
// Seeds from the system clock, reduced modulo the generator's modulus. A zero becomes 1, so the
// seed always lies between 1 and modulus - 1.
std::minstd_rand::result_type clockSeed()
{
    auto ticks = (uint64_t)std::chrono::system_clock::now().time_since_epoch().count();
    auto seed = (std::minstd_rand::result_type)(ticks % std::minstd_rand::modulus);
    return seed == 0 ? 1 : seed;
}

} // namespace

// Started at 16 ms in the constructor, so the editor drains the engine's messages about sixty
// times a second.
void IdleTimer::timerCallback() { editor.idle(); }

// Construction order matters. The panels must exist before anything that calls resetEnablement,
// and the preset manager before the defaults provider that reads its user path. The defaults come
// before the skin, zoom and graphics mode read from them, and the preset binding before
// setPatchNameDisplay uses it.
PluginEditor::PluginEditor(Engine::AudioToUIRing &atu, Engine::MainToAudioRing &mta,
                           NameStore &nameStore, const clap_host_t *h)
    : audioToUi(atu), mainToAudio(mta), names(nameStore), host(h), rng(clockSeed())
{
    setTitle("Plenna");
    setAccessible(true);
    // Records left from before this editor (an earlier one's, however old) would be
    // applied after the full refresh this editor asks for, and show stale values.
    while (audioToUi.pop())
    {
    }

    jstl::StyleSheet::initializeStyleSheets([] {});
    jstl::StyleSheet::addClass(PatchMenu::styleClass)
        .withBaseClass(jcmp::styles::JogUpDownButton::styleClass);
    auto dark = jstl::StyleSheet::getBuiltInStyleSheet(jstl::StyleSheet::BuiltInTypes::DARK);
    setStyle(dark);
    setPresetFont(*dark);

    filterPanels[0] = std::make_unique<FilterPanel>(*this, 0);
    filterPanels[1] = std::make_unique<FilterPanel>(*this, 1);
    stepLfoPanels[0] = std::make_unique<StepLFOPanel>(*this, 0);
    stepLfoPanels[1] = std::make_unique<StepLFOPanel>(*this, 1);
    routingPanel = std::make_unique<RoutingPanel>(*this);
    for (juce::Component *c :
         std::initializer_list<juce::Component *>{filterPanels[0].get(), filterPanels[1].get(),
                                                  stepLfoPanels[0].get(), stepLfoPanels[1].get(),
                                                  routingPanel.get()})
        addAndMakeVisible(*c);

    pushToAudio(ToAudio::REFRESH_UI, 0);
    // Each queued batch here is followed by a flush request, so a host that is not processing
    // still lets the engine read it.
    requestParamsFlush();

    idleTimer = std::make_unique<IdleTimer>(*this);
    idleTimer->startTimer(16);

    toolTip = std::make_unique<jcmp::ToolTip>();
    // Added hidden. hideTooltip is called on skin, zoom and patch changes so a stale bubble does
    // not stay up.
    addChildComponent(*toolTip);

    presetManager = std::make_unique<presets::PresetManager>(host);
    presetManager->onPresetLoaded = [this](const std::string &n) {
        const std::string name = n;
        // Only a load that went through gets here: now the selector moves and
        // the mark goes (the engine confirms with PATCH_DIRTY 0).
        presetBinding->dirtyMark = false;
        // The host is told its saved state has changed, so it stores the newly loaded patch.
        markHostStateDirty();
        postPatchChange(name);
        repaint();
    };
    // A refused load changes nothing in the editor; it only shows an alert with the file and the
    // manager's reason.
    presetManager->onPresetRefused = [this](const std::filesystem::path &file,
                                            const std::string &reason) {
        warnAboutPatchFile("Load Patch",
                           "The patch could not be loaded from\n" + file.string() + "\n" + reason);
    };

    // The binding shares the editor's patch copy, engine ring and name store, and holds the
    // display name and dirty mark the preset button shows.
    presetBinding = std::make_unique<PresetDataBinding>(*presetManager, patchCopy, mainToAudio, names);
    presetBinding->setStateForDisplayName(patchCopy.name);

    presetButton = std::make_unique<jcmp::JogUpDownButton>();
    presetButton->setCustomClass(PatchMenu::styleClass);
    presetButton->setSource(presetBinding.get());
    presetButton->onShowPopup = [this] { showPresetPopup(); };
    addAndMakeVisible(*presetButton);
    setPatchNameDisplay();
    ovk::jucegui::component_adapters::setTraversalId(presetButton.get(), 174);

    // Uses the preset manager's user path, so it must come after the manager. Errors while reading
    // are only logged.
    defaultsProvider = std::make_unique<DefaultsProvider>(
        presetManager->userPath, "Plenna", defaultName,
        [](const std::string &msg, const std::string &title) {
            PLENNA_LOG("[ERROR]{} {}", msg, title);
        });
    defaultsProvider->initMaps();
    defaultsProvider->readDefaultsFile(false);

    setSkinFromDefaults();

    lookAndFeelManager = std::make_unique<jstl::LookAndFeelManager>(this);
    lookAndFeelManager->applyStyleSheet(style());

    vuMeter = std::make_unique<jcmp::VUMeter>(jcmp::VUMeter::HORIZONTAL);
    addAndMakeVisible(*vuMeter);

    // Paired with EDITOR_ATTACHED 0 in the destructor.
    pushToAudio(ToAudio::EDITOR_ATTACHED, 1);
    pushToAudio(ToAudio::REFRESH_UI, 1);
    requestParamsFlush();

    graphicsMode = readMenuDefault(Defaults::useLowCpuGraphics);
    // The stored zoom is a percentage, so a stored 125 gives a factor of 1.25.
    zoomFactor = (float)readMenuDefault(Defaults::zoomLevel) * 0.01f;
    applyZoomTransform();

    setSize(editorWidth, editorHeight);
}

PluginEditor::~PluginEditor()
{
    // Open menus are dismissed first because some of their items call into this editor. The timer
    // is then stopped so idle no longer runs during teardown.
    juce::PopupMenu::dismissAllActiveMenus();
    pushToAudio(ToAudio::EDITOR_ATTACHED, 0);
    idleTimer->stopTimer();
    setLookAndFeel(nullptr);
}

void PluginEditor::pushToAudio(ToAudio::Kind kind, uint32_t id, float value)
{
    // The record is zero-initialised, so fields a kind does not use, such as the text pointer or
    // filter setup, go to the engine as zero.
    ToAudio msg{};
    msg.kind = kind;
    msg.id = id;
    msg.value = value;
    pushRecord(msg);
}

void PluginEditor::endGesture(uint32_t id)
{
    // The flush lets a host that is not processing deliver the end of the gesture now.
    pushToAudio(ToAudio::GESTURE_END, id);
    requestParamsFlush();
}

void PluginEditor::pushRecord(const ToAudio &msg)
{
    // A full ring drops the message with only a log line; nothing retries it. Only value edits and
    // filter setups mark the patch dirty.
    if (!mainToAudio.push(msg))
        PLENNA_LOG("Engine queue full: message {} for {} dropped", (uint32_t)msg.kind, msg.id);
    else if (msg.kind == ToAudio::EDIT_PARAM || msg.kind == ToAudio::SET_FILTER_SETUP)
    {
        markHostStateDirty();
        // The engine marks its patch modified for every value and model setting it
        // takes, and says so only when it next runs, which a host that is not
        // processing may put off.
        showDirty(true);
    }
}

void PluginEditor::markHostStateDirty()
{
    // The state extension is looked up once and cached. Without a host, or if the host lacks the
    // extension or mark_dirty, this does nothing.
    if (!stateExtension && host && host->get_extension)
        stateExtension = static_cast<const clap_host_state_t *>(host->get_extension(host, CLAP_EXT_STATE));
    if (stateExtension && stateExtension->mark_dirty)
        stateExtension->mark_dirty(host);
}

const clap_host_params_t *PluginEditor::findParamsExtension()
{
    // Cached like the state extension. Returns null when the host offers no params extension.
    if (!paramsExtension && host && host->get_extension)
        paramsExtension =
            static_cast<const clap_host_params_t *>(host->get_extension(host, CLAP_EXT_PARAMS));
    return paramsExtension;
}

void PluginEditor::requestParamsFlush()
{
    if (auto *p = findParamsExtension(); p && p->request_flush)
        p->request_flush(host);
}

void PluginEditor::idle()
{
    // Drains every record the engine has queued, then lets the filter panels do their idle work.
    // Parameter updates go into the patch copy and the widgets with notifyAudio false, so they are
    // not echoed back to the engine.
    while (auto msg = audioToUi.pop())
    {
        const auto &m = *msg;
        switch (m.kind)
        {
        case FromAudio::PARAM_UPDATE:
            setAndSendParamValue(m.id, m.value, false, true);
            break;
        case FromAudio::VU_LEVELS:
            vuMeter->levelL = m.value;
            vuMeter->levelR = m.value2;
            vuMeter->repaint();
            break;
        case FromAudio::LFO_STATE:
            // id selects the field: 0 is the current step, 1 the phase and 2 the level. value
            // belongs to LFO 1 and value2 to LFO 2; any other id is ignored.
            if (m.id == 0)
            {
                stepLfoPanels[0]->setCurrentStep((int)m.value);
                stepLfoPanels[1]->setCurrentStep((int)m.value2);
            }
            else if (m.id == 1)
            {
                stepLfoPanels[0]->setCurrentPhase(m.value);
                stepLfoPanels[1]->setCurrentPhase(m.value2);
            }
            else if (m.id == 2)
            {
                stepLfoPanels[0]->setCurrentLevel(m.value);
                stepLfoPanels[1]->setCurrentLevel(m.value2);
            }
            break;
        case FromAudio::PATCH_NAME:
            showName(m.text);
            break;
        case FromAudio::PATCH_DIRTY:
            showDirty(m.id != 0);
            break;
        case FromAudio::PARAMS_RESCAN:
            // The host is asked to rescan parameter values and texts and then to flush. If the
            // host lacks one of the two calls, only the other is made.
            if (auto *p = findParamsExtension())
            {
                if (p->rescan)
                    p->rescan(host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
                if (p->request_flush)
                    p->request_flush(host);
            }
            break;
        case FromAudio::SAMPLE_RATE_CHANGED:
            sampleRate = m.value;
            repaint();
            break;
        case FromAudio::FILTER_SETUP:
            // Only filters 0 and 1 exist; any other id would index past filterNodes.
            if (m.id < 2)
                showFilterSetup(m.id, m.filterModel, m.filterConfig);
            break;
        default:
            PLENNA_LOG("Ignored patch message {}", m.kind);
            break;
        }
    }
    filterPanels[0]->onIdle();
    filterPanels[1]->onIdle();
}

void PluginEditor::showName(const char *name)
{
    // A null name is shown as empty.
    patchCopy.setName(name ? name : "");
    setPatchNameDisplay();
}

void PluginEditor::showDirty(bool dirty)
{
    // The mark lives in both the patch copy and the preset binding; only the preset button is
    // repainted.
    patchCopy.dirty = dirty;
    presetBinding->dirtyMark = dirty;
    presetButton->repaint();
}

void PluginEditor::showFilterSetup(size_t filterIndex, ovk::filtersplusplus::FilterModel model,
                                   ovk::filtersplusplus::ModelConfig config)
{
    // Writes the engine's model into the copy without sending it back. The filter's own panel and
    // both step LFO panels then update for it.
    auto &node = patchCopy.filterNodes[filterIndex];
    node.filterModel = model;
    node.filterConfig = config;
    filterPanels[filterIndex]->onModelChanged();
    stepLfoPanels[0]->onModelChanged();
    stepLfoPanels[1]->onModelChanged();
}

// Shows a whole patch without sending anything to the engine. Values go in with notifyAudio false,
// followed by both filter setups, the name and the dirty mark.
void PluginEditor::showPatch(const Patch &patch)
{
    for (const auto *p : patch.params)
        setAndSendParamValue(p->meta.id, p->value, false, false);
    for (size_t n = 0; n < 2; ++n)
        showFilterSetup(n, patch.filterNodes[n].filterModel, patch.filterNodes[n].filterConfig);
    showName(patch.name);
    showDirty(patch.dirty);
}

void PluginEditor::setAndSendParamValue(uint32_t paramId, float value, bool notifyAudio,
                                        bool includeBeginEnd)
{
    // An id not in the copy's paramMap is ignored. The copy and widget are updated first. Only
    // with notifyAudio is the value sent, either as a bare EDIT_PARAM or wrapped in GESTURE_BEGIN
    // and GESTURE_END, followed by a flush request.
    auto it = patchCopy.paramMap.find(paramId);
    if (it == patchCopy.paramMap.end())
        return;
    it->second->value = value;
    if (auto cb = paramChangeCallbacks.find(paramId); cb != paramChangeCallbacks.end() && cb->second)
        cb->second();
    if (auto w = componentByParamId.find(paramId); w != componentByParamId.end() && w->second)
        w->second->repaint();
    if (!notifyAudio)
        return;
    if (includeBeginEnd)
        pushToAudio(ToAudio::GESTURE_BEGIN, paramId);
    pushToAudio(ToAudio::EDIT_PARAM, paramId, value);
    if (includeBeginEnd)
        pushToAudio(ToAudio::GESTURE_END, paramId);
    requestParamsFlush();
}

// Queues the filter's current model and configuration without a flush, so callers that change both
// filters, such as swapFilters, can flush once.
void PluginEditor::queueFilterSetup(int filterIndex)
{
    const auto &node = patchCopy.filterNodes[(size_t)filterIndex];
    ToAudio msg{};
    msg.kind = ToAudio::SET_FILTER_SETUP;
    msg.id = (uint32_t)filterIndex;
    msg.filterModel = node.filterModel;
    msg.filterConfig = node.filterConfig;
    pushRecord(msg);
}

void PluginEditor::pushFilterSetup(int filterIndex)
{
    queueFilterSetup(filterIndex);
    // An inactive plug-in applies the change only in a flush; without it a save
    // made now would store the old model.
    requestParamsFlush();
}

void PluginEditor::setPatchNameTo(const std::string &name)
{
    // The copy and the display always take the new name. The engine gets it only when the ring has
    // room and the name store keeps it. Otherwise the drop is logged and the host is not marked
    // dirty.
    patchCopy.setName(name.c_str());
    // A kept name must be sent (the store counts it held until the engine hands it
    // back), so look for room in the ring before keeping it.
    ToAudio msg{};
    msg.kind = ToAudio::SET_PATCH_NAME;
    msg.text = mainToAudio.freeSpace() > 0 ? names.keep(patchCopy.name) : nullptr;
    if (!msg.text || !mainToAudio.push(msg))
        PLENNA_LOG("Engine queue full: patch name dropped");
    else
        markHostStateDirty();
    requestParamsFlush();
    setPatchNameDisplay();
}

void PluginEditor::setPatchNameDisplay()
{
    // There is nothing to show before the preset button has been created.
    if (!presetButton)
        return;
    presetBinding->setStateForDisplayName(patchCopy.name);
    presetButton->repaint();
}

void PluginEditor::forEachPanelOnModelChanged()
{
    for (auto &p : filterPanels)
        p->onModelChanged();
    for (auto &p : stepLfoPanels)
        p->onModelChanged();
}

// Panels redo their enablement for the current models, and the routing panel runs enableFB.
void PluginEditor::resetEnablement()
{
    forEachPanelOnModelChanged();
    routingPanel->enableFB();
}

// Runs after a preset load. It re-enables panels, shows the name and calls every parameter change
// callback so widgets follow the new values.
void PluginEditor::postPatchChange(const std::string &name)
{
    // A bubble still up shows a value of the patch that is gone.
    hideTooltip();
    resetEnablement();
    presetBinding->setStateForDisplayName(name);
    for (const auto &[id, cb] : paramChangeCallbacks)
    {
        // Each callback runs from a copy, so a callback that replaces its own map entry does not
        // destroy the function object while it is running.
        auto copy = cb;
        if (copy)
            copy();
    }
    repaint();
}

// Reads a menu setting from the user defaults, limited to its allowed values; for example, a
// stored graphics mode of 5 gives its fallback, 0. A key missing from the table makes at() throw
// std::out_of_range.
int PluginEditor::readMenuDefault(Defaults key) const
{
    struct Choices
    {
        int fallback;
        std::vector<int> allowed;
    };
    // Built once, on the first call; the zoom entry copies zoomChoices.
    static const std::unordered_map<int, Choices> choices{
        {Defaults::useLightSkin, {0, {0, 1}}},
        {Defaults::zoomLevel, {100, {zoomChoices.begin(), zoomChoices.end()}}},
        {Defaults::useLowCpuGraphics, {0, {0, 1, 2}}},
        {Defaults::modelConfigMode, {0, {0, 1, 2}}},
    };
    const auto &c = choices.at(key);
    const int v = defaultsProvider->getUserDefaultValue(key, c.fallback, true);
    return std::find(c.allowed.begin(), c.allowed.end(), v) != c.allowed.end() ? v : c.fallback;
}

void PluginEditor::setPresetFont(jstl::StyleSheet &sheet)
{
    auto f = sheet.getFont(jcmp::styles::MenuButton::styleClass,
                           jcmp::base_styles::BaseLabel::labelfont);
    // The patch menu uses the menu button's label font, set to a height of 18.
    sheet.setFont(PatchMenu::styleClass, jcmp::base_styles::BaseLabel::labelfont,
                  f.withHeight(18.f));
}

void PluginEditor::setSkinFromDefaults()
{
    lightSkin = readMenuDefault(Defaults::useLightSkin) != 0;
    auto sheet = jstl::StyleSheet::getBuiltInStyleSheet(
        lightSkin ? jstl::StyleSheet::BuiltInTypes::LIGHT : jstl::StyleSheet::BuiltInTypes::DARK);
    // On the light sheet, the patch menu fill is the base background darkened by 0.3.
    if (lightSkin)
        sheet->setColour(PatchMenu::styleClass, jcmp::base_styles::PushButton::fill,
                         sheet->getColour(jcmp::base_styles::Base::styleClass,
                                          jcmp::base_styles::Base::background)
                             .darker(0.3f));
    // The font, enablement and tooltip are then updated to follow the new sheet.
    setStyle(sheet);
    setPresetFont(*sheet);
    resetEnablement();
    hideTooltip();
}

void PluginEditor::onStyleChanged()
{
    // lookAndFeelManager is created late in the constructor, after setStyle has already run, hence
    // the null check.
    if (lookAndFeelManager)
        lookAndFeelManager->applyStyleSheet(style());
}

// Both round to the nearest pixel: 900 logical at 1.25 is 1125, and 1125 back at 1.25 is 900.
int PluginEditor::zoomedSize(int logical, float z) { return (int)std::lround((double)logical * z); }
int PluginEditor::logicalSize(int zoomed, float z) { return (int)std::lround((double)zoomed / z); }

void PluginEditor::applyZoomTransform()
{
    setTransform(juce::AffineTransform::scale(zoomFactor));
}

void PluginEditor::setZoomFactor(float z)
{
    zoomFactor = z;
    applyZoomTransform();
    // Placed for the old scale, and nothing would take it down.
    hideTooltip();
    // The percentage is stored truncated to int, and readMenuDefault accepts it later only if it
    // is one of zoomChoices. onZoomChanged, when set, receives the new factor.
    defaultsProvider->updateUserDefaultValue(Defaults::zoomLevel, (int)(100.f * z));
    if (onZoomChanged)
        onZoomChanged(z);
}

void PluginEditor::resized()
{
    // Layout uses fixed pixel sizes, and sub floors each difference at zero, so a small window
    // gives empty bounds rather than negative ones.
    auto sub = [](int a, int b) { return std::max(0, a - b); };
    const int W = getWidth(), H = getHeight();

    // The preset button keeps 191 pixels on each side. The VU meter runs from 24 past the button
    // to 4 from the right edge.
    presetButton->setBounds(191, 4, sub(W, 382), 29);
    const int presetRight = presetButton->getRight();
    const int vuLeft = std::min(presetRight + 24, sub(W, 4));
    vuMeter->setBounds(vuLeft, 4, sub(sub(W, 4), presetRight + 24), 29);

    // B is the height below the 33-pixel top bar, less 15 for the footer. With H 700 it is 652, so
    // each step LFO panel is 652 - 290 - 4 = 358 high, starting 4 below the 286-high filter
    // panels.
    const int B = sub(sub(H, 33), 15);
    routingPanel->setBounds(2, 35, 96, sub(B, 4));
    // The width left after the 96-pixel routing column is split into two columns. With W 900, C =
    // (900 - 103) / 2 = 398, giving panels 394 wide at x 102 and x 500.
    const int C = sub(sub(W, 100), 3) / 2;
    const int P = sub(C, 4);
    filterPanels[0]->setBounds(102, 35, P, 286);
    filterPanels[1]->setBounds(102 + C, 35, P, 286);
    const int L = sub(sub(B, 290), 4);
    stepLfoPanels[0]->setBounds(102, 325, P, L);
    stepLfoPanels[1]->setBounds(102 + C, 325, P, L);
}

void PluginEditor::paint(juce::Graphics &g)
{
    WindowPanel::paint(g);

    auto sheet = style();
    const auto base = sheet ? sheet->getFont(jcmp::styles::Label::styleClass,
                                             jcmp::base_styles::BaseLabel::labelfont)
                            : juce::Font(12.f);

    g.setColour(lightSkin ? juce::Colours::navy : juce::Colours::white.withAlpha(0.5f));
    g.setFont(base.withHeight(12.f));
    // Footer text sits inside a 3-pixel inset: the name on the left; the platform, version with
    // hash and sample rate in kHz on the right (48000 shows as 48.0k); and the display version
    // centred.
    const auto footer = getLocalBounds().reduced(3);
    g.drawText("Plenna", footer, juce::Justification::bottomLeft);
    g.drawText(fmt::format("Linux {} @ {:.1f}k",
                           ovk::plugininfra::VersionInformation::project_version_and_hash,
                           sampleRate / 1000.f),
               footer, juce::Justification::bottomRight);
    g.drawText(ovk::plugininfra::VersionInformation::project_version_display, footer,
               juce::Justification::centredBottom);

    g.setColour(lightSkin ? juce::Colours::navy : juce::Colours::white);
    g.setFont(juce::Font(25.f));
    g.drawText("Plenna", juce::Rectangle<int>(2, 2, 117, 26), juce::Justification::centredLeft);
}

void PluginEditor::visibilityChanged()
{
    // When the editor is shown, the preset button takes keyboard focus. parentHierarchyChanged
    // runs the same check, since being placed in a window can change whether the editor is
    // showing.
    if (isVisible() && isShowing() && presetButton)
    {
        presetButton->setWantsKeyboardFocus(true);
        presetButton->grabKeyboardFocus();
    }
}

void PluginEditor::parentHierarchyChanged() { visibilityChanged(); }

// Returning false passes every key on to the parent.
bool PluginEditor::keyPressed(const juce::KeyPress &) { return false; }
} // namespace quorvel::plenna::ui
