/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "presets/factory-patches.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace quorvel::plenna::presets::factory
{
namespace
{
// Both lookups report a miss with the error a disk lookup gives (no such file or directory),
// naming the path that was asked for.
[[noreturn]] void noSuchFile(std::string_view name)
{
    throw std::filesystem::filesystem_error(
        "no built-in resource", std::filesystem::path(name),
        std::make_error_code(std::errc::no_such_file_or_directory));
}
} // namespace

std::vector<std::string> listFolder(std::string_view folder)
{
    std::string prefix(folder);
    prefix += '/';
    std::set<std::string> names;
    for (size_t i = 0; i < resourceCount; ++i)
    {
        std::string_view name(resources[i].name);
        // Matching on the folder plus "/" keeps "a/bc/x" out of a listing of "a/b".
        if (name.substr(0, prefix.size()) != prefix)
            continue;
        auto rest = name.substr(prefix.size());
        // For a file directly inside, find gives npos and the whole rest is kept; for
        // "Pads/Warm.plenx" the entry is "Pads". The set drops repeats from one sub-folder's many
        // files.
        names.emplace(rest.substr(0, rest.find('/')));
    }
    if (names.empty())
        noSuchFile(folder);
    return {names.begin(), names.end()};
}

std::string_view read(std::string_view name)
{
    for (size_t i = 0; i < resourceCount; ++i)
        if (name == resources[i].name)
            return resources[i].text;
    // Only whole names match, so a folder's name is never found here.
    noSuchFile(name);
}
} // namespace quorvel::plenna::presets::factory
