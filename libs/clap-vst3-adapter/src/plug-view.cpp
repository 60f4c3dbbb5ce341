/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plug-view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "com-object.h"
#include "plugin-instance.h"

namespace clapvst3
{
using namespace Steinberg;

// The view starts with one reference, which belongs to whoever created it, and holds a reference
// on the instance until it is destroyed.
PlugView::PlugView(PluginInstance &owner, const clap_plugin_t *plugin, const clap_plugin_gui_t *gui)
    : owner(owner), plugin(plugin), gui(gui)
{
    // As a VST3 view holds its controller: the instance outlives every view of it.
    owner.addRef();
}

PlugView::~PlugView()
{
    // The editor goes before the frame is cleared, so the plug-in's timers and descriptors leave
    // the frame's run loop only once the editor no longer needs them. The instance is told the
    // view is gone before the view gives back its reference on it.
    owner.hostCall(false,
                   [this]
                   {
                       destroyEditor();
                       return true;
                   });
    setFrame(nullptr);
    owner.viewGone(*this);
    owner.release();
}

void PlugView::detachFromPlugin()
{
    // With plugin cleared, ensureCreated answers false and onSize refuses, so later host calls on
    // this view fail without reaching the plug-in.
    destroyEditor();
    plugin = nullptr;
}

tresult PLUGIN_API PlugView::queryInterface(const TUID iid, void **obj) { return queryOne<IPlugView>(this, iid, obj); }

uint32 PLUGIN_API PlugView::addRef() { return ++refCount; }

uint32 PLUGIN_API PlugView::release()
{
    // The count after the decrement is returned; at zero the view deletes itself.
    const uint32 left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API PlugView::isPlatformTypeSupported(FIDString type)
{
    return owner.hostCallResult(
        [&]
        {
            // Only X11 embedding is offered, and a null type is refused rather than compared.
            return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
        });
}

bool PlugView::ensureCreated()
{
    if (!plugin)
        return false;
    // A refused create leaves created false, so the next call asks the plug-in again.
    if (!created)
        created = gui->create(plugin, CLAP_WINDOW_API_X11, false);
    return created;
}

void PlugView::destroyEditor()
{
    // Does nothing without an editor, so the destructor, removed and detachFromPlugin may each
    // call it in any order.
    if (!created)
        return;
    gui->destroy(plugin);
    created = false;
}

tresult PLUGIN_API PlugView::attached(void *parent, FIDString type)
{
    return owner.hostCallResult(
        [&]
        {
            // The editor must exist before set_parent, so an attach with no earlier getSize
            // creates it here.
            if (!parent || isPlatformTypeSupported(type) != kResultTrue || !ensureCreated())
                return kResultFalse;
            clap_window_t window{};
            window.api = CLAP_WINDOW_API_X11;
            // The host's parent is an X11 window id carried in the pointer's value.
            window.x11 = reinterpret_cast<uintptr_t>(parent);
            if (!gui->set_parent(plugin, &window))
                return kResultFalse;
            gui->show(plugin);
            return kResultOk;
        });
}

tresult PLUGIN_API PlugView::removed()
{
    return owner.hostCallResult(
        [&]
        {
            destroyEditor();
            return kResultOk;
        });
}

tresult PLUGIN_API PlugView::getSize(ViewRect *size)
{
    return owner.hostCallResult(
        [&]
        {
            uint32_t width = 0, height = 0;
            // Asking for the size creates the editor, so a host may size its window before
            // attaching.
            if (!size || !ensureCreated() || !gui->get_size(plugin, &width, &height))
                return kResultFalse;
            *size = ViewRect(0, 0, int32(width), int32(height));
            return kResultOk;
        });
}

tresult PLUGIN_API PlugView::onSize(ViewRect *newSize)
{
    return owner.hostCallResult(
        [&]
        {
            // Unlike getSize, a resize never creates the editor; without one it is refused.
            if (!newSize || !created || !plugin)
                return kResultFalse;
            // A rectangle with negative width or height becomes 0 rather than wrapping to a huge
            // unsigned size.
            const auto width = uint32_t(std::max(newSize->getWidth(), 0));
            const auto height = uint32_t(std::max(newSize->getHeight(), 0));
            return gui->set_size(plugin, width, height) ? kResultOk : kResultFalse;
        });
}

tresult PLUGIN_API PlugView::setFrame(IPlugFrame *newFrame)
{
    return owner.hostCallResult(
        [&]
        {
            frame = newFrame;
            // The frame's run loop lives no longer than the frame: the plug-in's timers and
            // descriptors move onto it, and back off when the frame goes.
            Linux::IRunLoop *loop = nullptr;
            // A null frame leaves loop null, which moves the plug-in's timers and descriptors off
            // the old run loop.
            if (frame && frame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void **>(&loop)) != kResultOk)
                loop = nullptr;
            owner.useFrameRunLoop(loop);
            // queryInterface added a reference to the run loop, which is given back here.
            if (loop)
                loop->release();
            return kResultOk;
        });
}

tresult PLUGIN_API PlugView::canResize()
{
    return owner.hostCallResult(
        [&]
        {
            // A pinned editor is reported as fixed in size, so the host gives its window each size
            // the plug-in asks for.
            return ensureCreated() && gui->can_resize(plugin) && !sizePinned() ? kResultTrue : kResultFalse;
        });
}

bool PlugView::sizePinned()
{
    uint32_t width = 0, height = 0;
    // If the editor cannot report its size, it is not treated as pinned.
    if (!gui->get_size(plugin, &width, &height))
        return false;
    // For example, a 400×300 editor is offered 800×600 and 200×150; it counts as pinned only if
    // adjust_size turns both back into 400×300.
    for (const auto &[w, h] : {std::pair{width * 2, height * 2}, std::pair{width / 2, height / 2}})
    {
        auto offeredWidth = w, offeredHeight = h;
        if (!gui->adjust_size(plugin, &offeredWidth, &offeredHeight) || offeredWidth != width ||
            offeredHeight != height)
            return false;
    }
    return true;
}

tresult PLUGIN_API PlugView::checkSizeConstraint(ViewRect *rect)
{
    return owner.hostCallResult(
        [&]
        {
            if (!rect || !ensureCreated())
                return kResultFalse;
            auto width = uint32_t(std::max(rect->getWidth(), 0));
            auto height = uint32_t(std::max(rect->getHeight(), 0));
            if (!gui->adjust_size(plugin, &width, &height))
                return kResultFalse;
            // The adjusted size keeps the host's top-left corner.
            rect->right = rect->left + int32(width);
            rect->bottom = rect->top + int32(height);
            return kResultOk;
        });
}

bool PlugView::requestResize(uint32_t width, uint32_t height)
{
    if (!frame)
        return false;
    ViewRect rect(0, 0, int32(width), int32(height));
    // Only kResultTrue counts as accepted; any other answer from the frame fails the plug-in's
    // request.
    return frame->resizeView(this, &rect) == kResultTrue;
}
} // namespace clapvst3
