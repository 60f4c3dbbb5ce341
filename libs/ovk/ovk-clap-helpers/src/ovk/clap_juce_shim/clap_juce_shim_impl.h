/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
// Not part of juce_events.h in JUCE 7.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "ovk/clap_juce_shim/clap_juce_shim.h"

namespace ovk::clap_juce_shim
{
/**
 * Mirrors the descriptors JUCE's Linux event loop watches into the host's
 * posix-fd support, so the host's poll wakes JUCE. Main thread.
 */
class PosixFdSupport : public juce::LinuxEventLoopInternal::Listener
{
  public:
    /** Joins JUCE's event loop (which must exist) and registers its current descriptors. */
    explicit PosixFdSupport(ClapJuceShim &shim);
    /** Leaves the event loop and unregisters every descriptor it registered. */
    ~PosixFdSupport() override;

    void fdCallbacksChanged() override;

    ClapJuceShim &shim;
    std::vector<int> registeredFds;

  private:
    void unregisterAll();
};

namespace details
{
/** Makes `child`'s X11 window a child of the host window `parent`, at (0, 0). */
void reparentX11Window(void *child, unsigned long parent);

/**
 * The size the editor is drawn at: its own (logical) size times its zoom
 * transform, rounded to the nearest pixel as the plug-in rounds the window sizes
 * it asks the host for.
 */
juce::Point<int> drawnSize(const juce::Component &editor);

struct Implementor
{
    /**
     * A plain black parent. The desktop parent takes whatever size the host gives
     * its window; the holder (`followsChild`) always takes the editor's drawn size,
     * so the editor keeps its logical size and one scale, and a host window of any
     * other size shows it whole in its top left corner (or cut, if smaller).
     */
    struct ImplParent : juce::Component
    {
        ImplParent(std::string label, bool followsChild);
        void paint(juce::Graphics &g) override;
        void childBoundsChanged(juce::Component *child) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        std::string label;
        bool followsChild;
    };

    /** Takes the editor and builds the two parents around it, sized to its drawn size. */
    void setContents(std::unique_ptr<juce::Component> newEditor);
    /** Destroys the editor, then the holder, then the desktop parent. */
    void destroyContents();

    const clap_window_t *parentWindow{nullptr};
    bool attached{false};
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> guiInitialiser;
    std::unique_ptr<ImplParent> desktopParent;
    std::unique_ptr<ImplParent> holderParent;
    std::unique_ptr<juce::Component> editor;
};
} // namespace details
} // namespace ovk::clap_juce_shim
