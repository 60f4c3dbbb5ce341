/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

// Diagnostic lines. The plug-in's own code writes "relative/source/path:line message"
// to standard output; the in-house libraries write the full path as built.
// Both carry the line number of the logging statement itself.

#include <iostream>
#include <fmt/format.h>
#include "ovk/plugininfra/file_trunc.h"

/** A diagnostic line of the plug-in's own code, on standard output. */
#define PLENNA_LOG(...)                                                                            \
    do                                                                                             \
    {                                                                                              \
        std::cout << ::ovk::plugininfra::fileTrunc(__FILE__) << ":" << __LINE__ << " "            \
                  << fmt::format(__VA_ARGS__) << std::endl;                                       \
    } while (0)

/** A diagnostic line of an in-house library, on standard output. */
#define OVK_LOG(...)                                                                               \
    do                                                                                             \
    {                                                                                              \
        std::cout << __FILE__ << ":" << __LINE__ << " " << fmt::format(__VA_ARGS__) << std::endl;  \
    } while (0)
