/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/file_trunc.h"
#include "ovk/plugininfra/version_information.h"

namespace ovk::plugininfra
{
std::string fileTrunc(std::string_view path, std::string_view sourceRoot)
{
    // Finds the first place the root appears anywhere in the path. The extra one skips the
    // separator after it: root /a/b and path /a/b/src/x.cpp give src/x.cpp.
    auto at = path.find(sourceRoot);
    if (at == std::string_view::npos)
        return std::string(path);
    auto rest = at + sourceRoot.size() + 1;
    // Either the path is the root itself or the root with one more character, and nothing is left
    // after it.
    if (rest >= path.size())
        return {};
    return std::string(path.substr(rest));
}

std::string fileTrunc(std::string_view path)
{
    return fileTrunc(path, VersionInformation::cmake_source_dir);
}
} // namespace ovk::plugininfra
