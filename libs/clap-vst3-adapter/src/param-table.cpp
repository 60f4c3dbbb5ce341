/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "param-table.h"

#include <algorithm>
#include <cmath>

namespace clapvst3
{
// Rebuilds the table; null params leave it empty. Entries whose get_info fails are skipped, so an
// index is a position among the kept entries. Pairs are sorted by id, then index, so byId can
// binary-search, and a duplicate id resolves to its lowest index.
void ParamTable::load(const clap_plugin_t *plugin, const clap_plugin_params_t *params)
{
    infos.clear();
    idToIndex.clear();
    if (!params)
        return;
    const uint32_t count = params->count(plugin);
    for (uint32_t i = 0; i < count; ++i)
    {
        clap_param_info_t info{};
        if (!params->get_info(plugin, i, &info))
            continue;
        idToIndex.emplace_back(info.id, uint32_t(infos.size()));
        infos.push_back(info);
    }
    std::sort(idToIndex.begin(), idToIndex.end());
}

const clap_param_info_t *ParamTable::byIndex(uint32_t index) const
{
    return index < infos.size() ? &infos[index] : nullptr;
}

const clap_param_info_t *ParamTable::byId(clap_id id) const
{
    auto it = std::lower_bound(idToIndex.begin(), idToIndex.end(), id,
                               [](const auto &entry, clap_id key) { return entry.first < key; });
    if (it == idToIndex.end() || it->first != id)
        return nullptr;
    return &infos[it->second];
}

// Only stepped parameters have steps, as the rounded range. For example 0..4 gives 4, and an
// inverted range gives 0.
int32_t ParamTable::stepCount(const clap_param_info_t &info)
{
    if (!(info.flags & CLAP_PARAM_IS_STEPPED))
        return 0;
    return int32_t(std::max(0.0, std::round(info.max_value - info.min_value)));
}

// For example, min 20, max 20000 and plain 10010 give 0.5. An empty, inverted or NaN range, or a
// non-finite plain value, gives 0; other results are clamped to [0, 1].
double ParamTable::toNormalized(const clap_param_info_t &info, double plain)
{
    const double range = info.max_value - info.min_value;
    if (!(range > 0) || !std::isfinite(plain))
        return 0;
    return std::clamp((plain - info.min_value) / range, 0.0, 1.0);
}

// A non-finite input counts as 0, so it yields min_value. Stepped values snap to whole steps:
// range 0..4 with 0.6 gives round(2.4) = 2.
double ParamTable::toPlain(const clap_param_info_t &info, double normalized)
{
    const double n = std::isfinite(normalized) ? std::clamp(normalized, 0.0, 1.0) : 0.0;
    if (const int32_t steps = stepCount(info); steps > 0)
        return info.min_value + std::round(n * steps);
    return info.min_value + n * (info.max_value - info.min_value);
}
} // namespace clapvst3
