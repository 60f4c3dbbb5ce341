/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/deferred_log.h"

#include <iostream>

#include <fmt/format.h>

#include "ovk/plugininfra/file_trunc.h"
#include "ovk/plugininfra/log.h"

namespace ovk::plugininfra
{
// Drains the queued lines and then reports how many were dropped since the last drain. Each line's
// format and write sits in its own try block, so a bad format string or a stream fault loses only
// that line and the method stays noexcept.
void DeferredLog::print() noexcept
{
    while (auto l = lines.pop())
    {
        try
        {
            // A line fills its one placeholder with either its text or its number; a non-null text
            // wins.
            const auto message = l->text ? fmt::format(fmt::runtime(l->format), l->text)
                                         : fmt::format(fmt::runtime(l->format), l->number);
            std::cout << fileTrunc(l->file) << ":" << l->line << " " << message << std::endl;
        }
        catch (...)
        {
        }
    }
    // Exchanging with zero resets the count, so each drop is reported once.
    if (const auto n = dropped.exchange(0, std::memory_order_relaxed))
    {
        try
        {
            PLENNA_LOG("{} diagnostic lines dropped: too many at once", n);
        }
        catch (...)
        {
        }
    }
}
} // namespace ovk::plugininfra
