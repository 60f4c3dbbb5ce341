/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// A stereo gain plug-in on the helper base, small enough to reason about in
// tests: a sample-accurate "Gain" parameter, state as the text "gain=<value>"
// plus a NUL byte, a 20 ms timer and a pipe descriptor registered at init, and
// a few ways to make an override throw.

#include <clap/helpers/plugin.h>

namespace plenna::tinyplugin
{

inline constexpr const char *pluginId = "org.plenna.test.tiny-gain";
inline constexpr clap_id gainId = 7;
/** A value event for this id makes process throw std::runtime_error. */
inline constexpr clap_id boomId = 99;
/** Text for text_to_value, or api for gui.create, that makes the override throw. */
inline constexpr const char *throwText = "throw";
/** An extension id answered through the base's extension() fallback. */
inline constexpr const char *extraExtensionId = "org.plenna.test.extra";

const clap_plugin_descriptor *descriptor() noexcept;

class TinyPlugin
    : public clap::helpers::Plugin<clap::helpers::MisbehaviourHandler::Ignore, clap::helpers::CheckingLevel::Maximal>
{
  public:
    explicit TinyPlugin(const clap_host *host) noexcept;

    float gain() const noexcept { return _gain; }

  protected:
    ~TinyPlugin() override;

    bool init() override;
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) override;
    void deactivate() override;
    clap_process_status process(const clap_process *process) override;
    void onMainThread() override;
    const void *extension(const char *id) override;

    bool implementsState() const override { return true; }
    bool stateSave(const clap_ostream *stream) override;
    bool stateLoad(const clap_istream *stream) override;

    bool implementsAudioPorts() const override { return true; }
    uint32_t audioPortsCount(bool isInput) const override { return 1; }
    bool audioPortsInfo(uint32_t index, bool isInput, clap_audio_port_info *info) const override;

    bool implementsAudioPortsActivation() const override { return true; }
    bool audioPortsActivationSetActive(bool isInput, uint32_t portIndex, bool isActive, uint32_t sampleSize) override
    {
        return true;
    }

    bool implementsParams() const override { return true; }
    uint32_t paramsCount() const override { return 2; }
    bool paramsInfo(uint32_t paramIndex, clap_param_info *info) const override;
    bool paramsValue(clap_id paramId, double *value) override;
    bool paramsValueToText(clap_id paramId, double value, char *display, uint32_t size) override;
    bool paramsTextToValue(clap_id paramId, const char *display, double *value) override;
    void paramsFlush(const clap_input_events *in, const clap_output_events *out) override;

    bool implementsNotePorts() const override { return true; }

    bool implementsTimerSupport() const override { return true; }
    void onTimer(clap_id timerId) override;
    bool implementsPosixFdSupport() const override { return true; }
    void onPosixFd(int fd, clap_posix_fd_flags_t flags) override;

    bool implementsGui() const override { return true; }
    bool guiIsApiSupported(const char *api, bool isFloating) override;
    bool guiCreate(const char *api, bool isFloating) override;
    void guiDestroy() override;
    bool guiSetSize(uint32_t width, uint32_t height) override { return true; }

  private:
    /** Applies one input event; throws for a value of the boom parameter. */
    void handleEvent(const clap_event_header *event, const clap_output_events *out);

    float _gain{1.0f};
    double _sampleRate{0};
    clap_id _timerId{CLAP_INVALID_ID};
    int _pipe[2]{-1, -1};
};

} // namespace plenna::tinyplugin
