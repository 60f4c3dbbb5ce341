/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/component_adapters/ComponentTags.h"

namespace ovk::jucegui::component_adapters
{
// Property keys stored in each component's properties.
const juce::Identifier id_TraversalId{"ovkjg-TraversalId"};
const juce::Identifier id_FullTraversalId{"ovkjg-FullTraversalId"};
const juce::Identifier id_ClapParamId{"ovkjg-ClapParamId"};

namespace
{
// When the key is present, its var is read as a 64-bit integer. An absent key gives nullopt.
std::optional<int64_t> get(juce::Component *c, const juce::Identifier &key)
{
    if (auto *v = c->getProperties().getVarPointer(key))
        return static_cast<int64_t>(static_cast<juce::int64>(*v));
    return std::nullopt;
}
void set(juce::Component *c, const juce::Identifier &key, int64_t value)
{
    c->getProperties().set(key, juce::var(static_cast<juce::int64>(value)));
}
} // namespace

void setTraversalId(juce::Component *c, int64_t id) { set(c, id_TraversalId, id); }
std::optional<int64_t> getTraversalId(juce::Component *c) { return get(c, id_TraversalId); }
void setFullTraversalId(juce::Component *c, int64_t id) { set(c, id_FullTraversalId, id); }
std::optional<int64_t> getFullTraversalId(juce::Component *c)
{
    return get(c, id_FullTraversalId);
}
// The unsigned id is widened to 64 bits for storage. The getter masks the low 32 bits to recover
// it.
void setClapParamId(juce::Component *c, uint32_t id) { set(c, id_ClapParamId, id); }
std::optional<uint32_t> getClapParamId(juce::Component *c)
{
    if (auto v = get(c, id_ClapParamId))
        return static_cast<uint32_t>(*v & 0xFFFFFFFF);
    return std::nullopt;
}
} // namespace ovk::jucegui::component_adapters
