/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>

#include <clap/ext/gui.h>
#include <clap/plugin.h>
#include <pluginterfaces/gui/iplugview.h>

namespace clapvst3
{
class PluginInstance;

/**
 * The plug-in's editor as a VST3 view: the CLAP gui extension embedded in the
 * host's X11 window ("X11EmbedWindowID"). The CLAP editor is made when the host
 * first asks for the size or attaches, and destroyed when the view is removed
 * or released. The plug-in's resize requests go to the host's frame, and the
 * frame's run loop carries the plug-in's timers and descriptors while the view
 * has a frame. UI thread only.
 */
class PlugView final : public Steinberg::IPlugView
{
  public:
    PlugView(PluginInstance &owner, const clap_plugin_t *plugin, const clap_plugin_gui_t *gui);
    ~PlugView();
    PlugView(const PlugView &) = delete;
    PlugView &operator=(const PlugView &) = delete;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void **obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached(void *parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect *size) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect *newSize) override;
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame *frame) override;
    Steinberg::tresult PLUGIN_API canResize() override;
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect *rect) override;

    /** The plug-in's request_resize: asks the frame, which answers with onSize. */
    bool requestResize(uint32_t width, uint32_t height);
    /** The plug-in is about to go while the host still holds the view: closes the editor. */
    void detachFromPlugin();

  private:
    /** Makes the CLAP editor unless it exists; false when the plug-in refuses. */
    bool ensureCreated();
    /**
     * Whether the editor answers every size offered, larger or smaller, with its own:
     * then only the plug-in changes its size (a zoom, asked for with resizeView). Told
     * the view could be resized, a host sizes its window by its own measure (Ardour
     * keeps it at least as large as it first was) and the editor would not fill it;
     * told it cannot, Ardour gives the window exactly each size asked for.
     */
    bool sizePinned();
    void destroyEditor();

    std::atomic<Steinberg::uint32> refCount{1};
    PluginInstance &owner;
    const clap_plugin_t *plugin;
    const clap_plugin_gui_t *gui;
    Steinberg::IPlugFrame *frame{nullptr};
    bool created{false};
};
} // namespace clapvst3
