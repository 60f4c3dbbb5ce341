/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace clapvst3
{
/**
 * A normalised value per parameter that the host has had, unknown until it has had
 * one: the instance keeps what the host last read, set or was told (announcing values
 * the host already has, kParamValuesChanged, is not harmless: a host that keeps 32-bit
 * copies, Ardour, takes the rounding as edits and marks the project modified), and
 * apart what it was told with performEdit (which hosts echo back).
 *
 * Threads: `note`, `forget`, `known` and `same` from any thread the host calls on (one
 * double, stored and read whole); `reset` on the UI thread while no host call can run
 * elsewhere (as the parameter table is loaded).
 */
class KnownValues
{
  public:
    /** UI thread: `count` parameters, none known. */
    void reset(uint32_t parameters)
    {
        count = parameters;
        values = std::make_unique<std::atomic<double>[]>(parameters);
        for (uint32_t i = 0; i < parameters; ++i)
            values[i].store(unknown, std::memory_order_relaxed);
    }

    void note(uint32_t index, double normalized)
    {
        if (index < count)
            values[index].store(normalized, std::memory_order_relaxed);
    }

    /** The host's value of this parameter is unknown again. */
    void forget(uint32_t index)
    {
        if (index < count)
            values[index].store(unknown, std::memory_order_relaxed);
    }

    /** Whether the host has had any value of this parameter. */
    bool known(uint32_t index) const
    {
        return index < count && !std::isnan(values[index].load(std::memory_order_relaxed));
    }

    /**
     * Whether the host has this value already. Closer than a 32-bit float resolves
     * counts as the same: the plug-in keeps no more, and neither do such hosts.
     */
    bool same(uint32_t index, double normalized) const
    {
        return known(index) && std::fabs(values[index].load(std::memory_order_relaxed) - normalized) <= 1e-6;
    }

  private:
    static constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    uint32_t count{0};
    std::unique_ptr<std::atomic<double>[]> values;
};
} // namespace clapvst3
