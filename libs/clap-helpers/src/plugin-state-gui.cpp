/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include <cmath>

#include "plugin-glue.h"

namespace clap::helpers
{
namespace
{
using G = PluginGlue;
}

const clap_plugin_state *PluginGlue::stateTable() noexcept
{
    // A function-local static, built once and shared by every instance; each captureless lambda
    // fills one entry of the C record.
    static const clap_plugin_state table{
        [](const clap_plugin *plugin, const clap_ostream *stream) noexcept -> bool {
            return G::guarded(plugin, "state.save", false, [&](PluginCore &self) {
                G::expect(self, "state.save", Thread::Main);
                // && evaluates in order, so stream->write is read only after stream proved
                // non-null. The override can then call write without testing either.
                return G::present(self, stream, "state.save", "stream") &&
                       G::present(self, stream->write, "state.save", "stream write function") && self.stateSave(stream);
            });
        },
        [](const clap_plugin *plugin, const clap_istream *stream) noexcept -> bool {
            return G::guarded(plugin, "state.load", false, [&](PluginCore &self) {
                G::expect(self, "state.load", Thread::Main);
                // Same order for loading: stream, then its read function, then the override.
                return G::present(self, stream, "state.load", "stream") &&
                       G::present(self, stream->read, "state.load", "stream read function") && self.stateLoad(stream);
            });
        },
    };
    return &table;
}

const clap_plugin_latency *PluginGlue::latencyTable() noexcept
{
    static const clap_plugin_latency table{
        [](const clap_plugin *plugin) noexcept -> uint32_t {
            // uint32_t{0} rather than 0 so R is deduced as uint32_t, not int.
            return G::guarded(plugin, "latency.get", uint32_t{0}, [](PluginCore &self) {
                G::expect(self, "latency.get", Thread::Main);
                // _isBeingActivated lets the host ask during the override of activate without a
                // report. Even when reported, the call is not refused: the latency is answered
                // anyway.
                if (self.checks(CheckingLevel::Minimal) && !self.isActive() && !self._isBeingActivated)
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "latency.get called while not active");
                return self.latencyGet();
            });
        },
    };
    return &table;
}

const clap_plugin_timer_support *PluginGlue::timerSupportTable() noexcept
{
    static const clap_plugin_timer_support table{
        [](const clap_plugin *plugin, clap_id timerId) noexcept -> void {
            G::guardedVoid(plugin, "timer_support.on_timer", [&](PluginCore &self) {
                G::expect(self, "timer_support.on_timer", Thread::Main);
                // timerId is passed on unchecked; the override must ignore ids it did not
                // register.
                self.onTimer(timerId);
            });
        },
    };
    return &table;
}

const clap_plugin_posix_fd_support *PluginGlue::posixFdSupportTable() noexcept
{
    static const clap_plugin_posix_fd_support table{
        [](const clap_plugin *plugin, int fd, clap_posix_fd_flags_t flags) noexcept -> void {
            G::guardedVoid(plugin, "posix_fd_support.on_fd", [&](PluginCore &self) {
                G::expect(self, "posix_fd_support.on_fd", Thread::Main);
                // fd and flags are passed on unchecked.
                self.onPosixFd(fd, flags);
            });
        },
    };
    return &table;
}

// Answers true whenever checks are below CheckingLevel::Minimal, so at that level every gui call
// reaches its override even with no editor created.
bool PluginGlue::editorExists(const PluginCore &self, const char *method) noexcept
{
    if (self._isGuiCreated || !self.checks(CheckingLevel::Minimal))
        return true;
    CLAP_HELPERS_HOST_MISBEHAVING(self, "%s called without a created editor", method);
    return false;
}

const clap_plugin_gui *PluginGlue::guiTable() noexcept
{
    // Positional aggregate initialization: the lambdas must follow the field order of
    // clap_plugin_gui, and the tag comments name the field each one fills.
    static const clap_plugin_gui table{
        // is_api_supported
        [](const clap_plugin *plugin, const char *api, bool isFloating) noexcept -> bool {
            return G::guarded(plugin, "gui.is_api_supported", false, [&](PluginCore &self) {
                G::expect(self, "gui.is_api_supported", Thread::Main);
                // is_api_supported and get_preferred_api need no created editor, only non-null
                // pointers.
                return G::present(self, api, "gui.is_api_supported", "api") && self.guiIsApiSupported(api, isFloating);
            });
        },
        // get_preferred_api
        [](const clap_plugin *plugin, const char **api, bool *isFloating) noexcept -> bool {
            return G::guarded(plugin, "gui.get_preferred_api", false, [&](PluginCore &self) {
                G::expect(self, "gui.get_preferred_api", Thread::Main);
                return G::present(self, api, "gui.get_preferred_api", "api") &&
                       G::present(self, isFloating, "gui.get_preferred_api", "is_floating") &&
                       self.guiGetPreferredApi(api, isFloating);
            });
        },
        // create
        [](const clap_plugin *plugin, const char *api, bool isFloating) noexcept -> bool {
            return G::guarded(plugin, "gui.create", false, [&](PluginCore &self) {
                G::expect(self, "gui.create", Thread::Main);
                // A second create while the editor exists is refused from CheckingLevel::Minimal
                // up. Below that the override runs again, and its answer overwrites the flag.
                if (self._isGuiCreated && self.checks(CheckingLevel::Minimal))
                {
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "gui.create called while the editor exists");
                    return false;
                }
                // The flag follows the override's answer, so a failed create leaves no editor and
                // later gui calls are refused as editorless.
                self._isGuiCreated = self.guiCreate(api, isFloating);
                return self._isGuiCreated;
            });
        },
        // destroy
        [](const clap_plugin *plugin) noexcept -> void {
            G::guardedVoid(plugin, "gui.destroy", [](PluginCore &self) {
                G::expect(self, "gui.destroy", Thread::Main);
                if (!G::editorExists(self, "gui.destroy"))
                    return;
                // Cleared before guiDestroy, so even if guiDestroy throws, the editor counts as
                // gone and a later create is accepted.
                self._isGuiCreated = false;
                self.guiDestroy();
            });
        },
        // set_scale
        [](const clap_plugin *plugin, double scale) noexcept -> bool {
            return G::guarded(plugin, "gui.set_scale", false, [&](PluginCore &self) {
                G::expect(self, "gui.set_scale", Thread::Main);
                if (!G::editorExists(self, "gui.set_scale"))
                    return false;
                // Written as !(finite && > 0) so that NaN, which fails every comparison, is
                // refused too. For example 0, -1, infinity and NaN are reported, while 1.5 is
                // forwarded.
                if (!(std::isfinite(scale) && scale > 0) && self.checks(CheckingLevel::Minimal))
                {
                    CLAP_HELPERS_HOST_MISBEHAVING(self, "gui.set_scale called with the scale %g", scale);
                    return false;
                }
                return self.guiSetScale(scale);
            });
        },
        // get_size
        [](const clap_plugin *plugin, uint32_t *width, uint32_t *height) noexcept -> bool {
            return G::guarded(plugin, "gui.get_size", false, [&](PluginCore &self) {
                G::expect(self, "gui.get_size", Thread::Main);
                // Editor first, then each out pointer; the override sees only non-null width and
                // height.
                return G::editorExists(self, "gui.get_size") && G::present(self, width, "gui.get_size", "width") &&
                       G::present(self, height, "gui.get_size", "height") && self.guiGetSize(width, height);
            });
        },
        // can_resize
        [](const clap_plugin *plugin) noexcept -> bool {
            return G::guarded(plugin, "gui.can_resize", false, [](PluginCore &self) {
                G::expect(self, "gui.can_resize", Thread::Main);
                // Answers false without an editor, so a host reads that as not resizable.
                return G::editorExists(self, "gui.can_resize") && self.guiCanResize();
            });
        },
        // get_resize_hints
        [](const clap_plugin *plugin, clap_gui_resize_hints *hints) noexcept -> bool {
            return G::guarded(plugin, "gui.get_resize_hints", false, [&](PluginCore &self) {
                G::expect(self, "gui.get_resize_hints", Thread::Main);
                // Null hints are refused before guiGetResizeHints could write through them.
                return G::editorExists(self, "gui.get_resize_hints") &&
                       G::present(self, hints, "gui.get_resize_hints", "hints") && self.guiGetResizeHints(hints);
            });
        },
        // adjust_size
        [](const clap_plugin *plugin, uint32_t *width, uint32_t *height) noexcept -> bool {
            return G::guarded(plugin, "gui.adjust_size", false, [&](PluginCore &self) {
                G::expect(self, "gui.adjust_size", Thread::Main);
                // The default guiAdjustSize answers the current size, so a plug-in that overrides
                // only guiGetSize accepts no other size.
                return G::editorExists(self, "gui.adjust_size") &&
                       G::present(self, width, "gui.adjust_size", "width") &&
                       G::present(self, height, "gui.adjust_size", "height") && self.guiAdjustSize(width, height);
            });
        },
        // set_size
        [](const clap_plugin *plugin, uint32_t width, uint32_t height) noexcept -> bool {
            return G::guarded(plugin, "gui.set_size", false, [&](PluginCore &self) {
                G::expect(self, "gui.set_size", Thread::Main);
                // Width and height pass unchecked, 0 included; the override decides what it
                // accepts.
                return G::editorExists(self, "gui.set_size") && self.guiSetSize(width, height);
            });
        },
        // set_parent
        [](const clap_plugin *plugin, const clap_window *window) noexcept -> bool {
            return G::guarded(plugin, "gui.set_parent", false, [&](PluginCore &self) {
                G::expect(self, "gui.set_parent", Thread::Main);
                // Only the window pointer is checked for null, not its contents or api.
                return G::editorExists(self, "gui.set_parent") &&
                       G::present(self, window, "gui.set_parent", "window") && self.guiSetParent(window);
            });
        },
        // set_transient
        [](const clap_plugin *plugin, const clap_window *window) noexcept -> bool {
            return G::guarded(plugin, "gui.set_transient", false, [&](PluginCore &self) {
                G::expect(self, "gui.set_transient", Thread::Main);
                // Same checks as set_parent: a created editor and a non-null window.
                return G::editorExists(self, "gui.set_transient") &&
                       G::present(self, window, "gui.set_transient", "window") && self.guiSetTransient(window);
            });
        },
        // suggest_title
        [](const clap_plugin *plugin, const char *title) noexcept -> void {
            G::guardedVoid(plugin, "gui.suggest_title", [&](PluginCore &self) {
                G::expect(self, "gui.suggest_title", Thread::Main);
                // Void, so a missing editor or a null title just skips the override; the host gets
                // no answer either way.
                if (G::editorExists(self, "gui.suggest_title") && G::present(self, title, "gui.suggest_title", "title"))
                    self.guiSuggestTitle(title);
            });
        },
        // show
        [](const clap_plugin *plugin) noexcept -> bool {
            return G::guarded(plugin, "gui.show", false, [](PluginCore &self) {
                G::expect(self, "gui.show", Thread::Main);
                // Show and hide need only a created editor; whether the window is already shown is
                // left to the override.
                return G::editorExists(self, "gui.show") && self.guiShow();
            });
        },
        // hide
        [](const clap_plugin *plugin) noexcept -> bool {
            return G::guarded(plugin, "gui.hide", false, [](PluginCore &self) {
                G::expect(self, "gui.hide", Thread::Main);
                // Answers false without an editor, the same as a failed hide in the override.
                return G::editorExists(self, "gui.hide") && self.guiHide();
            });
        },
    };
    return &table;
}

} // namespace clap::helpers
