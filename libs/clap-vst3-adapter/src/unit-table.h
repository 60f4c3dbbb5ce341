/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "param-table.h"

namespace clapvst3
{
/**
 * VST3 units made from the CLAP parameters' module paths ("Filter 1", or nested as
 * "Synth/Filter 1"): one unit per path and per path prefix, nested as the path is,
 * so that a VST3 host can tell parameters of the same name apart. Unit 0 is the root.
 * A unit's id comes from its path alone, so it stays the same from session to
 * session however the parameter list changes around it. Built on the main thread
 * with the parameter table; read from the main thread.
 */
class UnitTable
{
  public:
    struct Unit
    {
        int32_t id{0};
        int32_t parentId{-1};
        /** The last element of the path. */
        std::string name;
    };

    /** Rebuilds the units from every parameter of `params`. */
    void build(const ParamTable &params);

    uint32_t size() const { return uint32_t(units.size()); }
    /** Index 0 is the root unit (id 0, no parent); null past the end. */
    const Unit *byIndex(uint32_t index) const;
    /** The unit of the parameter at this index of the table built from; 0 (root) for none. */
    int32_t unitOfParam(uint32_t paramIndex) const;

  private:
    /** The unit for `path`, creating it and its ancestors; 0 for the empty path. */
    int32_t unitFor(const std::string &path);

    std::vector<Unit> units;
    std::vector<std::string> paths; // by unit index
    std::vector<int32_t> paramUnits;
};
} // namespace clapvst3
