/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The plug-in of a build with an editor: it holds the GUI shim.
#include "plugin-clap.h"
#include "ovk/clap_juce_shim/x_error_guard.h"
#include "ui/plugin-editor.h"

namespace quorvel::plenna::clapimpl
{
const clap_plugin_t *makePlugin(const clap_host_t *host)
{
    auto plugin = std::make_unique<Plenna>(host);
    plugin->shim = std::make_unique<ovk::clap_juce_shim::ClapJuceShim>(*plugin);
    plugin->shim->canResize = true;
    return plugin.release()->clapPlugin();
}

std::unique_ptr<juce::Component> Plenna::createEditor()
{
    auto editor =
        std::make_unique<ui::PluginEditor>(engine->audioToUi, engine->mainToAudio, engine->names, _host.host());
    {
        auto seen = std::make_unique<Patch>();
        engine->copyForSave(*seen);
        editor->showPatch(*seen);
    }
    // The rate set at activation; the engine reports it again with the full refresh.
    if (isActive())
        editor->sampleRate = static_cast<float>(engine->sampleRate);
    editor->onZoomChanged = [this](float zoom) { editorZoomChanged(zoom); };
    // A weak reference: the host may show again after this editor is gone.
    onShow = [safeEditor = juce::Component::SafePointer<ui::PluginEditor>(editor.get())]
    {
        // Runs outside the shim's calls, and the zoom resizes JUCE's windows.
        ovk::clap_juce_shim::ScopedXErrorGuard xErrors;
        if (auto *e = safeEditor.getComponent())
            e->setZoomFactor(e->zoomFactor);
        return true;
    };
    editor->repaint();
    return editor;
}

void Plenna::editorZoomChanged(float zoom)
{
    if (!_host.canUseGui() || !shim || !shim->isEditorAttached())
        return;
    // The editor's own rounding: the shim divides the size by the zoom again and must
    // get back its 960 x 693.
    const auto scaled = float(zoom * shim->guiScale);
    const auto width = static_cast<uint32_t>(ui::PluginEditor::zoomedSize(ui::PluginEditor::editorWidth, scaled));
    const auto height = static_cast<uint32_t>(ui::PluginEditor::zoomedSize(ui::PluginEditor::editorHeight, scaled));
    guiSetSize(width, height);
    _host.guiRequestResize(width, height);
}
} // namespace quorvel::plenna::clapimpl
