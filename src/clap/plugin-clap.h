/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>

#include <clap/clap.h>
#include <clap/ext/plugin-info-as-vst3.h>

#include "clap/helpers/plugin.h"
#include "engine/engine.h"
#include "ovk/clap_juce_shim/clap_juce_shim.h"
#include "output-delay.h"

namespace quorvel::plenna
{
/** The plug-in's descriptor; any thread (its version is filled on first use). */
const clap_plugin_descriptor_t *getDescriptor();
} // namespace quorvel::plenna

namespace quorvel::plenna::clapimpl
{
/**
 * Builds a plug-in object for `host` (its engine first, then the host handed to
 * the engine, then the GUI shim in builds with an editor) and answers its record;
 * the host owns it from then on and frees it through the record's destroy. Main
 * thread. Throws only when memory runs out.
 */
const clap_plugin_t *makePlugin(const clap_host_t *host);

/**
 * The CLAP plug-in object: owns the engine and answers the host's calls. The base
 * checks every call (thread, lifecycle, indexes) and logs misbehaviour; only the
 * gui calls may throw (an editor that cannot be made), which the base turns into
 * their failure answer.
 *
 * The gui calls go to the shim, which embeds the editor in the host's window;
 * a build without an editor holds no shim and offers no gui extension. As the
 * shim's editor provider it makes the editor and registers the shim's timer and
 * descriptors with the host.
 */
class Plenna : public clap::helpers::Plugin<clap::helpers::MisbehaviourHandler::Ignore,
                                            clap::helpers::CheckingLevel::Maximal>,
               public ovk::clap_juce_shim::EditorProvider
{
  public:
    /**
     * The latency the plug-in reports, in host samples, whatever Oversample says: the
     * delay oversampling adds. Its half-band filters up and down delay the signal by
     * about 3.5 samples (3.48 to 3.54 across the audible band), and an impulse comes out
     * at its largest 4 samples late; a host can shift whole samples only. Without
     * oversampling the output is delayed by as many samples, so the report never
     * changes and a switch takes effect at once, with no restart of the plug-in (which
     * some hosts handle badly).
     */
    static constexpr uint32_t oversamplingLatency{4};

    explicit Plenna(const clap_host_t *host);
    ~Plenna() override;

    // Destroyed in reverse: onShow, then the shim (and any open editor), then the engine.
    std::unique_ptr<Engine> engine;
    /**
     * Position of the next sample inside the current 8-sample control block, carried from
     * call to call; audio thread. Back to 0 at each activation.
     */
    uint64_t blockPos{0};
    std::unique_ptr<ovk::clap_juce_shim::ClapJuceShim> shim;
    /** Run after the editor window has been shown; answers what show answers. */
    std::function<bool()> onShow{[] { return true; }};

    /** The editor on the engine's rings, sized and with its zoom reaching the host. Main thread. */
    std::unique_ptr<juce::Component> createEditor() override;
    /**
     * Registers a host timer of `periodMs` milliseconds, storing its id in `timerId`,
     * or (register false) unregisters the timer `timerId`. Answers and logs what the
     * host answered; false when the host has no timer support. Main thread.
     */
    bool registerOrUnregisterTimer(clap_id &timerId, int periodMs, bool reg) override;
    /**
     * Registers `fd` with the host for `flags`, or (register false) unregisters it.
     * Answers and logs what the host answered; false without posix-fd support. Main thread.
     */
    bool registerOrUnregisterPosixFd(int fd, clap_posix_fd_flags_t flags, bool reg) override;

  protected:
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) noexcept override;
    clap_process_status process(const clap_process_t *process) noexcept override;
    /** Silences everything that holds sound, keeping the patch and every value. Audio thread. */
    void reset() noexcept override;
    void onMainThread() noexcept override;
    const void *extension(const char *id) noexcept override;

    bool implementsLatency() const noexcept override { return true; }
    uint32_t latencyGet() const noexcept override { return oversamplingLatency; }

    bool implementsState() const noexcept override { return true; }
    bool stateSave(const clap_ostream_t *stream) noexcept override;
    bool stateLoad(const clap_istream_t *stream) noexcept override;

    bool implementsAudioPorts() const noexcept override { return true; }
    uint32_t audioPortsCount(bool isInput) const noexcept override { return 1; }
    bool audioPortsInfo(uint32_t index, bool isInput,
                        clap_audio_port_info_t *info) const noexcept override;

    bool implementsAudioPortsActivation() const noexcept override { return true; }
    bool audioPortsActivationCanActivateWhileProcessing() const noexcept override { return true; }
    bool audioPortsActivationSetActive(bool isInput, uint32_t portIndex, bool isActive,
                                       uint32_t sampleSize) noexcept override
    {
        return true;
    }

    bool implementsParams() const noexcept override { return true; }
    uint32_t paramsCount() const noexcept override;
    bool paramsInfo(uint32_t paramIndex, clap_param_info_t *info) const noexcept override;
    bool paramsValue(clap_id paramId, double *value) noexcept override;
    bool paramsValueToText(clap_id paramId, double value, char *display,
                           uint32_t size) noexcept override;
    bool paramsTextToValue(clap_id paramId, const char *display, double *value) noexcept override;
    void paramsFlush(const clap_input_events_t *in, const clap_output_events_t *out) noexcept override;

    bool implementsNotePorts() const noexcept override { return true; }
    uint32_t notePortsCount(bool isInput) const noexcept override { return 0; }
    bool notePortsInfo(uint32_t index, bool isInput,
                       clap_note_port_info_t *info) const noexcept override
    {
        return false;
    }

    // The gui, timer and descriptor calls go to the shim. They may throw (an editor
    // that cannot be built): the base turns that into the call's failure answer.
    bool implementsTimerSupport() const noexcept override { return true; }
    void onTimer(clap_id timerId) override;
    bool implementsPosixFdSupport() const noexcept override { return true; }
    void onPosixFd(int fd, clap_posix_fd_flags_t flags) override;

    bool implementsGui() const noexcept override { return shim != nullptr; }
    bool guiIsApiSupported(const char *api, bool isFloating) override;
    bool guiCanResize() const override;
    bool guiCreate(const char *api, bool isFloating) override;
    void guiDestroy() override;
    bool guiSetParent(const clap_window *window) override;
    bool guiSetSize(uint32_t width, uint32_t height) override;
    bool guiAdjustSize(uint32_t *width, uint32_t *height) override;
    bool guiGetSize(uint32_t *width, uint32_t *height) override;
    bool guiSetScale(double scale) override;
    bool guiShow() override;

  private:
    /**
     * The editor's zoom callback: sizes the editor's window to 960 x 693 times `zoom`
     * and asks the host for that size, while the editor is embedded. Main thread.
     */
    void editorZoomChanged(float zoom);

    /** Applies one input event; a parameter value goes to the engine. Audio or main thread. */
    bool handleEvent(const clap_event_header_t *evt) noexcept;
    Param *findParam(clap_id paramId) const noexcept;

    /**
     * After the engine ran a call that went through the path without oversampling
     * (`oversampled` false), delays its output to the latency reported; an oversampled
     * call's output passes as it is. Audio thread.
     */
    void alignOutputLatency(const clap_process_t *process, bool oversampled) noexcept;

    static const clap_plugin_as_vst3_t v3p;
    /** Audio thread (cleared in activate and reset). */
    OutputDelay<oversamplingLatency> outputDelay;
    /** Core event types already reported as unknown: a host may send one in every block. */
    std::bitset<65536> reportedEventTypes;
};
} // namespace quorvel::plenna::clapimpl
