/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Facts JUCE does not know about a component, kept as 64-bit integers in its property
// set: the keyboard traversal id, the cached sum of traversal ids up its parents, and
// the CLAP parameter id of a control bound to a parameter.

#include <cstdint>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovk::jucegui::component_adapters
{
extern const juce::Identifier id_TraversalId;
extern const juce::Identifier id_FullTraversalId;
extern const juce::Identifier id_ClapParamId;

void setTraversalId(juce::Component *c, int64_t id);
std::optional<int64_t> getTraversalId(juce::Component *c);
void setFullTraversalId(juce::Component *c, int64_t id);
std::optional<int64_t> getFullTraversalId(juce::Component *c);
void setClapParamId(juce::Component *c, uint32_t id);
std::optional<uint32_t> getClapParamId(juce::Component *c);
} // namespace ovk::jucegui::component_adapters
