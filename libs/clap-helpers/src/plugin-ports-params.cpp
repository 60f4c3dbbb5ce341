/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "plugin-glue.h"

namespace clap::helpers
{
namespace
{
using G = PluginGlue;
}

const clap_plugin_audio_ports *PluginGlue::audioPortsTable() noexcept
{
    // A function-local static, built once on first call and shared by every plug-in instance. Its
    // lambdas capture nothing, so they convert to the plain C function pointers the record holds.
    static const clap_plugin_audio_ports table{
        [](const clap_plugin *plugin, bool isInput) noexcept -> uint32_t {
            // 0u makes R uint32_t, matching the override. A broken record or a throw answers zero
            // ports.
            return G::guarded(plugin, "audio_ports.count", 0u, [&](PluginCore &self) {
                G::expect(self, "audio_ports.count", Thread::Main);
                return self.audioPortsCount(isInput);
            });
        },
        [](const clap_plugin *plugin, uint32_t index, bool isInput, clap_audio_port_info *info) noexcept -> bool {
            return G::guarded(plugin, "audio_ports.get", false, [&](PluginCore &self) {
                G::expect(self, "audio_ports.get", Thread::Main);
                // && stops at the first failure: null info first, then the index against the count
                // asked from the override now, and only then the override. For example, with 2
                // input ports, index 2 fails inRange and answers false without reaching
                // audioPortsInfo.
                return G::present(self, info, "audio_ports.get", "info") &&
                       G::inRange(self, index, self.audioPortsCount(isInput), "audio_ports.get") &&
                       self.audioPortsInfo(index, isInput, info);
            });
        },
    };
    return &table;
}

const clap_plugin_audio_ports_activation *PluginGlue::audioPortsActivationTable() noexcept
{
    static const clap_plugin_audio_ports_activation table{
        [](const clap_plugin *plugin) noexcept -> bool {
            // No thread or init expectation here; the call only reads the plug-in's own answer.
            return G::guarded(plugin, "audio_ports_activation.can_activate_while_processing", false,
                              [](PluginCore &self) { return self.audioPortsActivationCanActivateWhileProcessing(); });
        },
        [](const clap_plugin *plugin, bool isInput, uint32_t portIndex, bool isActive,
           uint32_t sampleSize) noexcept -> bool {
            constexpr auto method = "audio_ports_activation.set_active";
            return G::guarded(plugin, method, false, [&](PluginCore &self) {
                // Read once, so the thread expected and the refusal below both see the same state.
                const bool active = self.isActive();
                // While active the call belongs on the audio thread, while inactive on the main
                // thread.
                G::expect(self, method, active ? Thread::Audio : Thread::Main);
                // Below CheckingLevel::Minimal both refusals are skipped and the call goes on to
                // the index check.
                if (self.checks(CheckingLevel::Minimal))
                {
                    if (active && !self.audioPortsActivationCanActivateWhileProcessing())
                    {
                        CLAP_HELPERS_HOST_MISBEHAVING(self, "%s called while active, which the plugin refuses", method);
                        return false;
                    }
                    // 0 is accepted alongside 32 and 64. Any other size, 16 say, is reported and
                    // refused.
                    if (sampleSize != 0 && sampleSize != 32 && sampleSize != 64)
                    {
                        CLAP_HELPERS_HOST_MISBEHAVING(self, "%s called with the sample size %u", method, sampleSize);
                        return false;
                    }
                }
                // portIndex is checked against the count for the side named by isInput, so input
                // and output ports are numbered separately.
                return G::inRange(self, portIndex, self.audioPortsCount(isInput), method) &&
                       self.audioPortsActivationSetActive(isInput, portIndex, isActive, sampleSize);
            });
        },
    };
    return &table;
}

const clap_plugin_note_ports *PluginGlue::notePortsTable() noexcept
{
    static const clap_plugin_note_ports table{
        [](const clap_plugin *plugin, bool isInput) noexcept -> uint32_t {
            return G::guarded(plugin, "note_ports.count", 0u, [&](PluginCore &self) {
                G::expect(self, "note_ports.count", Thread::Main);
                return self.notePortsCount(isInput);
            });
        },
        [](const clap_plugin *plugin, uint32_t index, bool isInput, clap_note_port_info *info) noexcept -> bool {
            return G::guarded(plugin, "note_ports.get", false, [&](PluginCore &self) {
                G::expect(self, "note_ports.get", Thread::Main);
                return G::present(self, info, "note_ports.get", "info") &&
                       G::inRange(self, index, self.notePortsCount(isInput), "note_ports.get") &&
                       self.notePortsInfo(index, isInput, info);
            });
        },
    };
    return &table;
}

const clap_plugin_params *PluginGlue::paramsTable() noexcept
{
    static const clap_plugin_params table{
        [](const clap_plugin *plugin) noexcept -> uint32_t {
            // Captureless, since nothing from the call's arguments is needed.
            return G::guarded(plugin, "params.count", 0u, [](PluginCore &self) {
                G::expect(self, "params.count", Thread::Main);
                return self.paramsCount();
            });
        },
        [](const clap_plugin *plugin, uint32_t paramIndex, clap_param_info *info) noexcept -> bool {
            return G::guarded(plugin, "params.get_info", false, [&](PluginCore &self) {
                G::expect(self, "params.get_info", Thread::Main);
                // As with audio ports: null info, then paramIndex against paramsCount(), then the
                // override.
                return G::present(self, info, "params.get_info", "info") &&
                       G::inRange(self, paramIndex, self.paramsCount(), "params.get_info") &&
                       self.paramsInfo(paramIndex, info);
            });
        },
        [](const clap_plugin *plugin, clap_id paramId, double *value) noexcept -> bool {
            return G::guarded(plugin, "params.get_value", false, [&](PluginCore &self) {
                G::expect(self, "params.get_value", Thread::Main);
                // Only the out pointer is vetted. The id goes to the override, which must reject
                // ids it does not know.
                return G::present(self, value, "params.get_value", "value") && self.paramsValue(paramId, value);
            });
        },
        [](const clap_plugin *plugin, clap_id paramId, double value, char *display, uint32_t size) noexcept -> bool {
            constexpr auto method = "params.value_to_text";
            return G::guarded(plugin, method, false, [&](PluginCore &self) {
                G::expect(self, method, Thread::Main);
                // The buffer's null check comes before the size check, so a null buffer of size 0
                // is reported as a missing argument.
                if (!G::present(self, display, method, "buffer"))
                    return false;
                // Size 0 leaves no room even for a terminator. It is refused from
                // CheckingLevel::Minimal up; below that it is forwarded.
                if (size == 0 && self.checks(CheckingLevel::Minimal))
                {
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "%s called with an empty buffer", method);
                    return false;
                }
                return self.paramsValueToText(paramId, value, display, size);
            });
        },
        [](const clap_plugin *plugin, clap_id paramId, const char *display, double *value) noexcept -> bool {
            constexpr auto method = "params.text_to_value";
            return G::guarded(plugin, method, false, [&](PluginCore &self) {
                G::expect(self, method, Thread::Main);
                // Text is checked before value, and the override runs only when both are present.
                return G::present(self, display, method, "text") && G::present(self, value, method, "value") &&
                       self.paramsTextToValue(paramId, display, value);
            });
        },
        [](const clap_plugin *plugin, const clap_input_events *in, const clap_output_events *out) noexcept -> void {
            G::guardedVoid(plugin, "params.flush", [&](PluginCore &self) {
                // The expected thread follows the activation state: audio while active, main while
                // inactive.
                G::expect(self, "params.flush", self.isActive() ? Thread::Audio : Thread::Main);
                // Nothing reaches the host when a list is null; the override is simply skipped.
                if (G::present(self, in, "params.flush", "in") && G::present(self, out, "params.flush", "out"))
                    self.paramsFlush(in, out);
            });
        },
    };
    return &table;
}

} // namespace clap::helpers
