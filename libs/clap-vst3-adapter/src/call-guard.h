/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <new>
#include <source_location>
#include <utility>

#include <pluginterfaces/base/funknown.h>

namespace clapvst3
{
namespace detail
{
/** Logs the exception being handled, naming the entry point it stopped; never throws. */
void logEscapedException(const std::source_location &where) noexcept;
} // namespace detail

/**
 * Runs `body` (a call of the host into the adapter) so that no exception reaches the
 * host: what the plug-in or an allocation throws is logged and answered with
 * `failure`. Any thread; the audio thread allocates only when something has thrown.
 */
template <typename R, typename Body>
R guarded(R failure, Body &&body, std::source_location where = std::source_location::current()) noexcept
{
    try
    {
        return std::forward<Body>(body)();
    }
    catch (...)
    {
        detail::logEscapedException(where);
        return failure;
    }
}

/** `guarded` for entry points that answer a tresult: kOutOfMemory for a failed allocation, else kResultFalse. */
template <typename Body>
Steinberg::tresult guardedResult(Body &&body, std::source_location where = std::source_location::current()) noexcept
{
    try
    {
        return Steinberg::tresult(std::forward<Body>(body)());
    }
    catch (const std::bad_alloc &)
    {
        detail::logEscapedException(where);
        return Steinberg::kOutOfMemory;
    }
    catch (...)
    {
        detail::logEscapedException(where);
        return Steinberg::kResultFalse;
    }
}
} // namespace clapvst3
