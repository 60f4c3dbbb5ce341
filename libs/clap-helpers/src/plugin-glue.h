/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// The C functions behind the clap_plugin record and the extension tables,
// shared by the source files of the plug-in base.

#include <exception>

#include "clap/helpers/plugin.h"

/** Reports a host call that breaks the ABI's rules, with this line's position. */
#define CLAP_HELPERS_HOST_MISBEHAVING(self, ...)                                                                       \
    (self).report(CLAP_LOG_HOST_MISBEHAVING, __FILE__, __LINE__, __VA_ARGS__)

namespace clap::helpers
{

/** Which thread the ABI allows a call on. */
enum class Thread
{
    Main,
    Audio,
};

struct PluginGlue
{
    /** The plug-in behind the record, or null (reported) for a broken record. */
    static PluginCore *from(const clap_plugin *plugin, const char *method) noexcept;

    /**
     * Runs body(self) and answers its result, or failure when the record is
     * broken or body throws: no exception may unwind into the host's C code.
     */
    template <typename R, typename Body>
    static R guarded(const clap_plugin *plugin, const char *method, R failure, Body &&body) noexcept
    {
        auto self = from(plugin, method);
        if (!self)
            return failure;
        try
        {
            return body(*self);
        }
        catch (const std::exception &e)
        {
            self->report(CLAP_LOG_PLUGIN_MISBEHAVING, __FILE__, __LINE__, "%s threw: %s", method, e.what());
        }
        catch (...)
        {
            self->report(CLAP_LOG_PLUGIN_MISBEHAVING, __FILE__, __LINE__, "%s threw an unknown exception", method);
        }
        return failure;
    }

    template <typename Body>
    static void guardedVoid(const clap_plugin *plugin, const char *method, Body &&body) noexcept
    {
        guarded(plugin, method, false, [&](PluginCore &self) {
            body(self);
            return true;
        });
    }

    /** Reports a call before init or on the wrong thread; the call goes on. */
    static void expect(const PluginCore &self, const char *method, Thread thread) noexcept;
    /** The thread half of expect, for the calls allowed before init. */
    static void onThread(const PluginCore &self, const char *method, Thread thread) noexcept;

    /** Reports a null argument; answers whether the call may go on. */
    static bool present(const PluginCore &self, bool given, const char *method, const char *what) noexcept;

    /** Reports an index at or beyond count; answers whether the call may go on. */
    static bool inRange(const PluginCore &self, uint32_t index, uint32_t count, const char *method) noexcept;

    /** Reports a gui call without a created editor; answers whether it may go on. */
    static bool editorExists(const PluginCore &self, const char *method) noexcept;

    /** The base's own extension record for id, or null. */
    static const void *ownExtension(const PluginCore &self, const char *id) noexcept;

    // The records handed to the host. Their functions are lambdas defined in
    // these members, which gives them the friend's access to the plug-in.
    static clap_plugin pluginRecord() noexcept;
    static const clap_plugin_audio_ports *audioPortsTable() noexcept;
    static const clap_plugin_audio_ports_activation *audioPortsActivationTable() noexcept;
    static const clap_plugin_note_ports *notePortsTable() noexcept;
    static const clap_plugin_params *paramsTable() noexcept;
    static const clap_plugin_state *stateTable() noexcept;
    static const clap_plugin_latency *latencyTable() noexcept;
    static const clap_plugin_gui *guiTable() noexcept;
    static const clap_plugin_timer_support *timerSupportTable() noexcept;
    static const clap_plugin_posix_fd_support *posixFdSupportTable() noexcept;
};

} // namespace clap::helpers
