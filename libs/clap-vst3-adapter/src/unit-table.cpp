/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "unit-table.h"

#include <algorithm>
#include <cstdint>

namespace clapvst3
{
namespace
{
/** FNV-1a of the path, kept positive and off the root's 0. */
int32_t idOfPath(const std::string &path)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : path)
        h = (h ^ c) * 16777619u;
    return int32_t(h & 0x7fffffff) | 1;
}
} // namespace

void UnitTable::build(const ParamTable &params)
{
    units.assign(1, Unit{0, -1, "Root"});
    paths.assign(1, std::string{});
    paramUnits.clear();
    for (uint32_t i = 0; i < params.size(); ++i)
        paramUnits.push_back(unitFor(params.byIndex(i)->module));
}

int32_t UnitTable::unitFor(const std::string &path)
{
    if (path.empty())
        return 0;
    if (auto it = std::find(paths.begin(), paths.end(), path); it != paths.end())
        return units[size_t(it - paths.begin())].id;

    const auto slash = path.rfind('/');
    const int32_t parent = slash == std::string::npos ? 0 : unitFor(path.substr(0, slash));
    const auto name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) // "a/" or "a//b": no unit without a name
        return parent;
    int32_t id = idOfPath(path);
    // Two paths with one hash: the later one takes the next free id.
    auto taken = [this](int32_t candidate) {
        return std::any_of(units.begin(), units.end(), [candidate](const Unit &u) { return u.id == candidate; });
    };
    while (taken(id))
        id = id == INT32_MAX ? 1 : id + 1;
    units.push_back(Unit{id, parent, name});
    paths.push_back(path);
    return id;
}

const UnitTable::Unit *UnitTable::byIndex(uint32_t index) const
{
    return index < units.size() ? &units[index] : nullptr;
}

int32_t UnitTable::unitOfParam(uint32_t paramIndex) const
{
    return paramIndex < paramUnits.size() ? paramUnits[paramIndex] : 0;
}
} // namespace clapvst3
