/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "plugin-glue.h"

namespace clap::helpers
{
namespace
{
using G = PluginGlue;

// Exact, case-sensitive comparison; ownExtension uses it to match the host's requested id against
// each extension id it knows.
bool is(const char *id, const char *wanted)
{
    return std::strcmp(id, wanted) == 0;
}
} // namespace

// Builds the clap_plugin table from captureless lambdas. Each entry point recovers the PluginCore
// through plugin_data, applies the host checks allowed by the checking level, and then calls the
// matching override. A lifecycle flag such as _isActive or _isProcessing is set only after its
// override has succeeded. desc and plugin_data stay empty here; the constructor fills them in.
clap_plugin PluginGlue::pluginRecord() noexcept
{
    clap_plugin record{};
    record.init = [](const clap_plugin *plugin) noexcept -> bool {
        return G::guarded(plugin, "init", false, [](PluginCore &self) {
            // A second init is reported and answered with true, and the override does not run
            // again.
            if (self._wasInitialized)
            {
                CLAP_HELPERS_HOST_MISBEHAVING(self, "init called twice");
                return true;
            }
            // Before anything else, so that the override and every later check can
            // use the host's extensions.
            self._host.init();
            G::onThread(self, "init", Thread::Main);
            // If the override fails, the flag stays false, so expect reports every later call as
            // coming before init.
            self._wasInitialized = self.init();
            return self._wasInitialized;
        });
    };
    record.destroy = [](const clap_plugin *plugin) noexcept -> void {
        // A null record returns before anything is deleted.
        auto self = G::from(plugin, "destroy");
        if (!self)
            return;
        // Tears down whatever the host left behind in normal shutdown order: the editor first,
        // then activation, so the overrides see the usual sequence.
        G::guardedVoid(plugin, "destroy", [](PluginCore &self) {
            G::onThread(self, "destroy", Thread::Main);
            if (self._isGuiCreated)
            {
                CLAP_HELPERS_HOST_MISBEHAVING(self, "destroy called while the editor still exists");
                self._isGuiCreated = false;
                self.guiDestroy();
            }
            if (self.isActive())
            {
                CLAP_HELPERS_HOST_MISBEHAVING(self, "destroy called while active");
                self._isProcessing = false;
                self._isActive = false;
                self.deactivate();
            }
        });
        // Deleted only after the guarded teardown has returned, so the teardown never touches
        // freed memory.
        delete self;
    };
    record.activate = [](const clap_plugin *plugin, double sampleRate, uint32_t minFrames,
                         uint32_t maxFrames) noexcept -> bool {
        return G::guarded(plugin, "activate", false, [&](PluginCore &self) {
            G::expect(self, "activate", Thread::Main);
            // These checks reject the call without reaching the override. Examples: a second
            // activate; a sample rate of NaN, 0 or -44100; min 512 with max 256.
            if (self.checks(CheckingLevel::Minimal))
            {
                if (self.isActive())
                {
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "activate called while already active");
                    return false;
                }
                if (!(std::isfinite(sampleRate) && sampleRate > 0))
                {
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "activate called with the sample rate %g", sampleRate);
                    return false;
                }
                if (minFrames > maxFrames)
                {
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "activate called with min frames %u above max frames %u",
                                                  minFrames, maxFrames);
                    return false;
                }
            }
            // Cleared however activate ends, a throw included.
            struct BeingActivated
            {
                bool &flag;
                // This guard is constructed before the flag is raised, so the flag is cleared on
                // every return path.
                ~BeingActivated() { flag = false; }
            } beingActivated{self._isBeingActivated};
            self._isBeingActivated = true;
            // On failure nothing is recorded, and the core stays inactive.
            if (!self.activate(sampleRate, minFrames, maxFrames))
                return false;
            // Kept so process can check each block's frame count against the activated range.
            self._minFrames = minFrames;
            self._maxFrames = maxFrames;
            self._isActive = true;
            return true;
        });
    };
    record.deactivate = [](const clap_plugin *plugin) noexcept -> void {
        G::guardedVoid(plugin, "deactivate", [](PluginCore &self) {
            G::expect(self, "deactivate", Thread::Main);
            // With checks off, the override runs even when the core is not active.
            if (self.checks(CheckingLevel::Minimal))
            {
                if (!self.isActive())
                {
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "deactivate called while not active");
                    return;
                }
                if (self.isProcessing())
                {
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "deactivate called while processing");
                    // Only the flag is dropped; stopProcessing is not called for the host.
                    self._isProcessing = false;
                }
            }
            self._isActive = false;
            self.deactivate();
        });
    };
    record.start_processing = [](const clap_plugin *plugin) noexcept -> bool {
        return G::guarded(plugin, "start_processing", false, [](PluginCore &self) {
            G::expect(self, "start_processing", Thread::Audio);
            if (self.checks(CheckingLevel::Minimal))
            {
                if (!self.isActive())
                {
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "start_processing called while not active");
                    return false;
                }
                // A duplicate start is answered with true without calling startProcessing a second
                // time.
                if (self.isProcessing())
                {
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "start_processing called while already processing");
                    return true;
                }
            }
            if (!self.startProcessing())
                return false;
            self._isProcessing = true;
            return true;
        });
    };
    record.stop_processing = [](const clap_plugin *plugin) noexcept -> void {
        G::guardedVoid(plugin, "stop_processing", [](PluginCore &self) {
            G::expect(self, "stop_processing", Thread::Audio);
            if (self.checks(CheckingLevel::Minimal) && !self.isProcessing())
            {
                CLAP_HELPERS_HOST_MISBEHAVING(self, "stop_processing called while not processing");
                return;
            }
            self.stopProcessing();
            // Cleared only after stopProcessing has returned.
            self._isProcessing = false;
        });
    };
    record.reset = [](const clap_plugin *plugin) noexcept -> void {
        G::guardedVoid(plugin, "reset", [](PluginCore &self) {
            G::expect(self, "reset", Thread::Audio);
            // Unlike the other entry points, reset only reports an inactive core and still
            // forwards the call.
            if (self.checks(CheckingLevel::Minimal) && !self.isActive())
                CLAP_HELPERS_HOST_MISBEHAVING(self, "reset called while not active");
            self.reset();
        });
    };
    record.process = [](const clap_plugin *plugin, const clap_process *process) noexcept -> clap_process_status {
        return G::guarded(plugin, "process", clap_process_status{CLAP_PROCESS_ERROR}, [&](PluginCore &self) {
            G::expect(self, "process", Thread::Audio);
            // Only an inactive core and missing pointers are errors. A missing start_processing or
            // a bad frame count is logged and the block is processed anyway. Example: activated
            // for 32..512 frames, a block of 1024 is reported and still passed to process.
            if (self.checks(CheckingLevel::Minimal))
            {
                if (!self.isActive())
                {
                    // Nothing is set up for the audio path before activate.
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "process called before activate");
                    return clap_process_status{CLAP_PROCESS_ERROR};
                }
                if (!G::present(self, process, "process", "process") ||
                    !G::present(self, process->in_events, "process", "in_events") ||
                    !G::present(self, process->out_events, "process", "out_events"))
                    return clap_process_status{CLAP_PROCESS_ERROR};
                if (!self.isProcessing())
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "process called without start_processing");
                if (process->frames_count < self._minFrames || process->frames_count > self._maxFrames)
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "process called with %u frames outside the activated %u..%u",
                                                  process->frames_count, self._minFrames, self._maxFrames);
            }
            return self.process(process);
        });
    };
    record.get_extension = [](const clap_plugin *plugin, const char *id) noexcept -> const void * {
        return G::guarded(plugin, "get_extension", static_cast<const void *>(nullptr), [&](PluginCore &self) {
            if (!G::present(self, id, "get_extension", "id"))
                return static_cast<const void *>(nullptr);
            // Ids the glue knows are answered from its own tables first. When ownExtension returns
            // null, which happens for unknown ids and for known ones the core does not implement,
            // the override's extension is asked.
            if (auto own = G::ownExtension(self, id))
                return own;
            return self.extension(id);
        });
    };
    record.on_main_thread = [](const clap_plugin *plugin) noexcept -> void {
        G::guardedVoid(plugin, "on_main_thread", [](PluginCore &self) {
            G::expect(self, "on_main_thread", Thread::Main);
            self.onMainThread();
        });
    };
    return record;
}

// plugin_data is set to this so that PluginGlue::from can recover the core from the record the
// host passes in.
PluginCore::PluginCore(const clap_plugin_descriptor *desc, const clap_host *host, MisbehaviourHandler handler,
                       CheckingLevel level) noexcept
    : _host(host), _handler(handler), _level(level)
{
    _plugin = PluginGlue::pluginRecord();
    _plugin.desc = desc;
    _plugin.plugin_data = this;
}

PluginCore::~PluginCore() = default;

void PluginCore::report(clap_log_severity severity, const char *file, int line, const char *format, ...) const noexcept
{
    // Counted per format string, keyed by its address. n includes this call, so the first
    // occurrence gives 1.
    const auto n = _reportCounts.count(format);
    // Under Terminate, the message is always logged, whatever the count says, before
    // std::terminate.
    const bool terminates = _handler == MisbehaviourHandler::Terminate;
    if (ReportCounts::logged(n) || terminates)
    {
        va_list args;
        va_start(args, format);
        logReport(severity, file, line, n, format, args);
        va_end(args);
    }
    if (terminates)
        std::terminate();
}

void PluginCore::logReport(clap_log_severity severity, const char *file, int line, uint64_t n, const char *format,
                           va_list args) const noexcept
{
    // A fixed buffer: this also runs on the audio thread.
    char msg[512];
    size_t used = 0;
    // snprintf returns the length it would have written. Clamping to sizeof(msg) - 1 keeps used at
    // 511 or below after truncation, so a later append gets a size of 1 and writes only the
    // terminator. A negative return leaves used unchanged. Example: a 600-character message leaves
    // used at 511 and drops the count suffix.
    auto append = [&](int written) {
        if (written > 0)
            used = std::min(sizeof(msg) - 1, used + static_cast<size_t>(written));
    };
    append(std::snprintf(msg, sizeof(msg), "%s:%d ", file, line));
    append(std::vsnprintf(msg + used, sizeof(msg) - used, format, args));
    // The suffix appears only from the second occurrence on.
    if (n > 1)
        append(std::snprintf(msg + used, sizeof(msg) - used, " (%llu times so far)", static_cast<unsigned long long>(n)));
    _host.log(severity, msg);
}

PluginCore *PluginGlue::from(const clap_plugin *plugin, const char *method) noexcept
{
    // Without a core there is no host log to write to, so the message goes to stderr.
    if (!plugin || !plugin->plugin_data)
    {
        std::fprintf(stderr, "%s:%d %s called with a null or foreign plugin record\n", __FILE__, __LINE__, method);
        return nullptr;
    }
    return static_cast<PluginCore *>(plugin->plugin_data);
}

void PluginGlue::expect(const PluginCore &self, const char *method, Thread thread) noexcept
{
    // Reports a missing init but does not stop the call; the thread check still runs.
    if (self.checks(CheckingLevel::Minimal) && !self._wasInitialized)
        CLAP_HELPERS_HOST_MISBEHAVING(self, "%s called before init", method);
    onThread(self, method, thread);
}

void PluginGlue::onThread(const PluginCore &self, const char *method, Thread thread) noexcept
{
    // Thread checks run only at the Maximal level, and only when the host offers a way to check
    // threads.
    if (!self.checks(CheckingLevel::Maximal) || !self._host.canUseThreadCheck())
        return;
    if (thread == Thread::Main && !self._host.isMainThread())
        CLAP_HELPERS_HOST_MISBEHAVING(self, "%s called off the main thread", method);
    if (thread == Thread::Audio && !self._host.isAudioThread())
        CLAP_HELPERS_HOST_MISBEHAVING(self, "%s called off the audio thread", method);
}

// Pointers convert to the bool parameter. With checks off, the result is always true, so the
// caller proceeds even with null.
bool PluginGlue::present(const PluginCore &self, bool given, const char *method, const char *what) noexcept
{
    if (given || !self.checks(CheckingLevel::Minimal))
        return true;
    CLAP_HELPERS_HOST_MISBEHAVING(self, "%s called with a null %s", method, what);
    return false;
}

bool PluginGlue::inRange(const PluginCore &self, uint32_t index, uint32_t count, const char *method) noexcept
{
    // Example: index 2 with count 2 is reported and answered with false; index 1 passes.
    if (index < count || !self.checks(CheckingLevel::Minimal))
        return true;
    CLAP_HELPERS_HOST_MISBEHAVING(self, "%s called with index %u of %u", method, index, count);
    return false;
}

const void *PluginGlue::ownExtension(const PluginCore &self, const char *id) noexcept
{
    // A known id gets the glue's table only when the core implements that extension; otherwise the
    // result is null.
    if (is(id, CLAP_EXT_AUDIO_PORTS))
        return self.implementsAudioPorts() ? audioPortsTable() : nullptr;
    // Both the current id and the compat id lead to the same table.
    if (is(id, CLAP_EXT_AUDIO_PORTS_ACTIVATION) || is(id, CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT))
        return self.implementsAudioPortsActivation() ? audioPortsActivationTable() : nullptr;
    if (is(id, CLAP_EXT_NOTE_PORTS))
        return self.implementsNotePorts() ? notePortsTable() : nullptr;
    if (is(id, CLAP_EXT_PARAMS))
        return self.implementsParams() ? paramsTable() : nullptr;
    if (is(id, CLAP_EXT_STATE))
        return self.implementsState() ? stateTable() : nullptr;
    if (is(id, CLAP_EXT_LATENCY))
        return self.implementsLatency() ? latencyTable() : nullptr;
    if (is(id, CLAP_EXT_GUI))
        return self.implementsGui() ? guiTable() : nullptr;
    if (is(id, CLAP_EXT_TIMER_SUPPORT))
        return self.implementsTimerSupport() ? timerSupportTable() : nullptr;
    if (is(id, CLAP_EXT_POSIX_FD_SUPPORT))
        return self.implementsPosixFdSupport() ? posixFdSupportTable() : nullptr;
    return nullptr;
}

} // namespace clap::helpers
