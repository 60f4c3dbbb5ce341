/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <clap/clap.h>

#include "plenna/testhost/events.h"
#include "plenna/testhost/streams.h"
#include "plenna/testhost/test-host.h"

namespace plenna::testhost
{

/**
 * One plug-in as the test host drives it. Each call goes straight to the
 * plug-in, in whatever order the test makes it, so that tests can also
 * misbehave on purpose; the audio-thread calls (start/stop processing,
 * reset, process, and a flush while active) run inside an
 * AudioThreadScope. The destructor stops, deactivates and destroys the
 * plug-in as a well-behaved host does.
 */
class PluginInstance
{
  public:
    /** Creates through the factory; null, with the reason in *error, on failure. Not yet initialised. */
    static std::unique_ptr<PluginInstance> create(TestHost &host, const clap_plugin_factory *factory,
                                                  const char *pluginId, std::string *error = nullptr);
    /** Adopts a plug-in record made some other way (e.g. a plug-in linked into the test). */
    PluginInstance(TestHost &host, const clap_plugin *plugin) noexcept;
    ~PluginInstance();

    PluginInstance(const PluginInstance &) = delete;
    PluginInstance &operator=(const PluginInstance &) = delete;

    const clap_plugin *plugin() const noexcept { return _plugin; }
    TestHost &host() const noexcept { return _host; }
    template <typename T> const T *extension(const char *id) const noexcept
    {
        return static_cast<const T *>(_plugin->get_extension(_plugin, id));
    }

    // lifecycle
    bool init();
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    bool isActive() const noexcept { return _active; }

    /**
     * One audio callback over stereo float buffers of `frames` samples, with
     * one input and one output port. The steady time advances by frames.
     */
    clap_process_status process(const float *inLeft, const float *inRight, float *outLeft, float *outRight,
                                uint32_t frames, const InputEvents &in, OutputEvents &out,
                                const clap_event_transport *transport = nullptr);

    /** params.flush, on the audio thread when active (as a host must). */
    void flushParams(const InputEvents &in, OutputEvents &out);

    /** Runs on_main_thread if the plug-in asked for it; answers whether it ran. */
    bool runMainThreadCallback();
    /** Fires every registered timer once; answers how many fired. */
    size_t fireTimers();
    /** Fires one timer. */
    void fireTimer(clap_id id);
    /** Tells the plug-in that a registered descriptor is ready. */
    void fireFd(int fd, clap_posix_fd_flags_t flags);

    // params
    uint32_t paramCount() const;
    std::optional<clap_param_info> paramInfo(uint32_t index) const;
    std::optional<double> paramValue(clap_id id) const;
    std::optional<std::string> valueToText(clap_id id, double value, uint32_t bufferSize = 256) const;
    std::optional<double> textToValue(clap_id id, const std::string &text) const;

    // state
    /** The saved bytes, or nothing when save answered false. */
    std::optional<std::vector<uint8_t>> saveState(StreamKnobs knobs = {}) const;
    bool loadState(std::vector<uint8_t> bytes, StreamKnobs knobs = {});
    /** Loads from a stream of the test's, which shows how far the plug-in read. */
    bool loadState(const MemoryIStream &stream);

    // latency
    /** What the plug-in's latency extension answers; nothing without the extension. */
    std::optional<uint32_t> latency() const;

  private:
    TestHost &_host;
    const clap_plugin *_plugin;
    bool _active{false};
    bool _processing{false};
    int64_t _steadyTime{0};
};

} // namespace plenna::testhost
