/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The plug-in of a build with an editor: it holds the GUI shim.
#include <cmath>

#include "plugin-clap.h"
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
    auto editor = std::make_unique<ui::PluginEditor>(engine->audioToUi, engine->mainToAudio, _host.host());
    editor->onZoomChanged = [this](float zoom) { editorZoomChanged(zoom); };
    // A weak reference: the host may show again after this editor is gone.
    onShow = [safeEditor = juce::Component::SafePointer<ui::PluginEditor>(editor.get())]
    {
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
    // Rounded, not cut: the editor divides the size by the zoom again and must get
    // back its 960 x 693.
    const auto width = static_cast<uint32_t>(std::lround(double(zoom) * shim->guiScale * 960.0));
    const auto height = static_cast<uint32_t>(std::lround(double(zoom) * shim->guiScale * 693.0));
    guiSetSize(width, height);
    _host.guiRequestResize(width, height);
}
} // namespace quorvel::plenna::clapimpl
