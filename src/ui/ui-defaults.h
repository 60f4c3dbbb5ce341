/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstddef>
#include <string>

#include "ovk/plugininfra/log.h"

namespace quorvel::plenna::ui
{
/** Keys of the user-defaults store; the numbers are the store's key order. */
enum Defaults
{
    useLightSkin = 0,
    zoomLevel = 1,
    /** Named only: nothing reads or writes it. */
    useSoftwareRenderer = 2,
    useLowCpuGraphics = 3,
    modelConfigMode = 4,
    numDefaults = 5
};

/** The key text stored in the defaults file. */
inline std::string defaultName(Defaults d)
{
    switch (d)
    {
    case useLightSkin:
        return "useLightSkin";
    case zoomLevel:
        return "zoomLevel";
    case useSoftwareRenderer:
        return "useSoftwareRenderer";
    case useLowCpuGraphics:
        return "useLowCpuGraphics";
    case modelConfigMode:
        return "modelConfigMode";
    case numDefaults:
        PLENNA_LOG("Software Error - defaults found");
        return "";
    }
    return "";
}
} // namespace quorvel::plenna::ui
