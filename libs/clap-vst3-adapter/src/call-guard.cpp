/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "call-guard.h"

#include <exception>

#include "ovk/plugininfra/log.h"

namespace clapvst3::detail
{
void logEscapedException(const std::source_location &where) noexcept
{
    // Called from a handler: rethrowing names what is being handled. Writing the line
    // may itself throw (no memory left), and then there is nothing more to say.
    try
    {
        try
        {
            throw;
        }
        catch (const std::exception &e)
        {
            OVK_LOG("{} stopped by an exception: {}", where.function_name(), e.what());
        }
        catch (...)
        {
            OVK_LOG("{} stopped by an exception of unknown type", where.function_name());
        }
    }
    catch (...)
    {
    }
}
} // namespace clapvst3::detail
