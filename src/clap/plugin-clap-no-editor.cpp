/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
// The plug-in of a build without JUCE: no shim, so the host is offered no gui.
#include <stdexcept>

#include "plugin-clap.h"

namespace quorvel::plenna::clapimpl
{
const clap_plugin_t *makePlugin(const clap_host_t *host)
{
    auto plugin = std::make_unique<Plenna>(host);
    return plugin.release()->clapPlugin();
}

// Only a shim asks for an editor. Thrown, not returned: a null editor cannot even be
// spelled without JUCE's Component, and a failed editor creation is reported the same
// way in a build with an editor (the gui call answers false).
std::unique_ptr<juce::Component> Plenna::createEditor()
{
    throw std::logic_error("This build of Plenna has no editor");
}
} // namespace quorvel::plenna::clapimpl
