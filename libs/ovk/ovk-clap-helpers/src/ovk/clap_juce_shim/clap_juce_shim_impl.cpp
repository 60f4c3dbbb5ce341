/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/clap_juce_shim/clap_juce_shim_impl.h"

#include <cmath>
#include <cstring>

#include "ovk/clap_juce_shim/x_error_guard.h"
#include "ovk/plugininfra/log.h"

namespace juce
{
// JUCE 7 defines this in juce_events but declares it in no public header.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace ovk::clap_juce_shim
{
namespace
{
// A descriptor registered for writing is ready nearly always, which makes a
// conforming host call back in a tight loop; JUCE only ever waits to read.
constexpr clap_posix_fd_flags_t mirroredFdFlags{CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR};
} // namespace

// ---------------------------------------------------------------- PosixFdSupport

PosixFdSupport::PosixFdSupport(ClapJuceShim &shim) : shim(shim)
{
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
    // JUCE calls back only on later changes; the descriptors it already watches
    // (its message queue, the X display) must reach the host now.
    fdCallbacksChanged();
}

PosixFdSupport::~PosixFdSupport()
{
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
    unregisterAll();
}

void PosixFdSupport::unregisterAll()
{
    for (int fd : registeredFds)
        shim.provider->registerOrUnregisterPosixFd(fd, 0, false);
    registeredFds.clear();
}

void PosixFdSupport::fdCallbacksChanged()
{
    unregisterAll();
    registeredFds = juce::LinuxEventLoopInternal::getRegisteredFds();
    for (int fd : registeredFds)
        shim.provider->registerOrUnregisterPosixFd(fd, mirroredFdFlags, true);
}

// ---------------------------------------------------------------- Implementor

namespace details
{
juce::Point<int> drawnSize(const juce::Component &editor)
{
    // The zoom is a uniform scale; rounded as the plug-in rounds its window sizes
    // (866.25 rows at 1.25 are 866, where JUCE's enclosing rectangle would take 867).
    const auto t = editor.getTransform();
    return {int(std::lround(double(editor.getWidth()) * double(t.mat00))),
            int(std::lround(double(editor.getHeight()) * double(t.mat11)))};
}

Implementor::ImplParent::ImplParent(std::string label, bool followsChild)
    : label(std::move(label)), followsChild(followsChild)
{
    setAccessible(true);
    setTitle("Implementation Parent " + juce::String::fromUTF8(this->label.c_str()));
}

void Implementor::ImplParent::paint(juce::Graphics &g) { g.fillAll(juce::Colours::black); }

void Implementor::ImplParent::childBoundsChanged(juce::Component *child)
{
    // A zoom changes the editor's transform, which JUCE reports here as a change of
    // its bounds: the holder takes the new drawn size at once, whatever the host's
    // window does.
    if (!followsChild || !child || getNumChildComponents() != 1)
        return;
    const auto size = drawnSize(*child);
    setSize(size.x, size.y);
}

std::unique_ptr<juce::AccessibilityHandler> Implementor::ImplParent::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::ignored);
}

void Implementor::setContents(std::unique_ptr<juce::Component> newEditor)
{
    // The new editor exists before the old one goes, so the old editor's closing
    // messages follow the new one's opening messages.
    if (!newEditor)
    {
        destroyContents();
        return;
    }
    editor = std::move(newEditor);
    desktopParent = std::make_unique<ImplParent>("Desktop", false);
    holderParent = std::make_unique<ImplParent>("Holder", true);
    desktopParent->addAndMakeVisible(*holderParent);
    holderParent->addAndMakeVisible(*editor);
    const auto size = drawnSize(*editor);
    holderParent->setSize(size.x, size.y);
    desktopParent->setSize(size.x, size.y);
}

void Implementor::destroyContents()
{
    if (desktopParent)
        desktopParent->removeAllChildren();
    editor.reset();
    holderParent.reset();
    desktopParent.reset();
}
} // namespace details

// ---------------------------------------------------------------- ClapJuceShim

ClapJuceShim::ClapJuceShim(EditorProvider &provider)
    : impl(std::make_unique<details::Implementor>()), provider(&provider)
{
}

ClapJuceShim::~ClapJuceShim()
{
    // Closing the editor and shutting JUCE down (the last shim) still talk to the X server.
    ScopedXErrorGuard xErrors;
    // A host need not drop a destroyed plug-in's timers itself.
    unregisterTimer();
    // The mirror first: it must leave JUCE's event loop while that still exists.
    fdSupport.reset();
    impl.reset();
}

bool ClapJuceShim::guiIsApiSupported(const char *api, bool isFloating)
{
    return !isFloating && api && std::strcmp(api, CLAP_WINDOW_API_X11) == 0;
}

void ClapJuceShim::unregisterTimer()
{
    if (!timerRegistered)
        return;
    provider->registerOrUnregisterTimer(timerId, 0, false);
    timerRegistered = false;
}

bool ClapJuceShim::guiCreate(const char *api, bool isFloating)
{
    // Refused before anything is set up: the host never destroys what it could not create.
    if (!guiIsApiSupported(api, isFloating))
    {
        OVK_LOG("Refusing a {} editor for the window api \"{}\"", isFloating ? "floating" : "embedded",
                api ? api : "(null)");
        return false;
    }
    // JUCE's run loop must exist before the descriptor mirror can join it, and before
    // the guard, which opens JUCE's X connection: none exists before, so no X error.
    if (!impl->guiInitialiser)
        impl->guiInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    ScopedXErrorGuard xErrors;

    unregisterTimer();
    timerRegistered = provider->registerOrUnregisterTimer(timerId, timerPeriodMs, true);

    // The old mirror unregisters its descriptors before the new one registers the same ones.
    fdSupport.reset();
    fdSupport = std::make_unique<PosixFdSupport>(*this);

    // A new editor waits for its own set_parent.
    impl->attached = false;
    impl->parentWindow = nullptr;
    try
    {
        juce::MessageManagerLock lock;
        impl->setContents(provider->createEditor());
    }
    catch (...)
    {
        // The host hears "create failed" and will not destroy: what this create
        // registered must go now, or its timer and descriptors outlive the editor.
        abandonCreate();
        throw;
    }
    if (impl->desktopParent)
        return true;
    abandonCreate();
    return false;
}

void ClapJuceShim::abandonCreate()
{
    impl->destroyContents();
    unregisterTimer();
    fdSupport.reset();
}

bool ClapJuceShim::guiSetParent(const clap_window_t *window)
{
    auto &desktop = impl->desktopParent;
    if (!desktop)
        return false;
    ScopedXErrorGuard xErrors;
    if (impl->attached && window == impl->parentWindow)
        desktop->removeFromDesktop();
    impl->attached = true;
    impl->parentWindow = window;

    juce::MessageManagerLock lock;
    desktop->setVisible(false);
    desktop->addToDesktop(0, reinterpret_cast<void *>(window->x11));
    if (auto *handle = desktop->getWindowHandle())
        details::reparentX11Window(handle, window->x11);
    desktop->setVisible(true);
    return true;
}

bool ClapJuceShim::guiSetSize(uint32_t width, uint32_t height)
{
    if (!impl->desktopParent)
        return false;
    ScopedXErrorGuard xErrors;
    // The window takes the host's size; the editor stays at its zoom's size in it.
    impl->desktopParent->setSize(int(width), int(height));
    return true;
}

bool ClapJuceShim::guiAdjustSize(uint32_t *width, uint32_t *height)
{
    // Only the zoom changes the editor's size: a host offering another gets this one back.
    if (!impl->holderParent)
        return true;
    *width = uint32_t(impl->holderParent->getWidth());
    *height = uint32_t(impl->holderParent->getHeight());
    return true;
}

bool ClapJuceShim::guiGetSize(uint32_t *width, uint32_t *height)
{
    if (!impl->desktopParent)
    {
        *width = 1000;
        *height = 800;
        return false;
    }
    // Only here: before the first create there is no JUCE to lock, and the lock would wait forever.
    juce::MessageManagerLock lock;
    *width = uint32_t(impl->holderParent->getWidth());
    *height = uint32_t(impl->holderParent->getHeight());
    return true;
}

bool ClapJuceShim::guiSetScale(double) { return false; }

bool ClapJuceShim::guiShow() { return impl->desktopParent && impl->attached; }

void ClapJuceShim::guiDestroy()
{
    ScopedXErrorGuard xErrors;
    unregisterTimer();
    // Every destroy ends the editor, attached or not: a host that closes a window it
    // never embedded must not find the old editor still talking to the engine.
    impl->destroyContents();
    impl->attached = false;
    impl->parentWindow = nullptr;
}

bool ClapJuceShim::isEditorAttached() const { return impl->attached; }

void ClapJuceShim::onTimer(clap_id id)
{
    if (!timerRegistered || id != timerId)
        return;
    ScopedXErrorGuard xErrors;
    juce::ScopedJuceInitialiser_GUI keepJuce;
    juce::MessageManagerLock lock;
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

void ClapJuceShim::onPosixFd(int fd, clap_posix_fd_flags_t)
{
    ScopedXErrorGuard xErrors;
    juce::ScopedJuceInitialiser_GUI keepJuce;
    juce::MessageManagerLock lock;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
}
} // namespace ovk::clap_juce_shim
