/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The built-in patches, compiled into the plug-in from resources/factory_patches
// and reached by their resource names, "resources/factory_patches/<category>/<file>",
// as if they were a small read-only folder tree. Read-only data: any thread.
namespace quorvel::plenna::presets::factory
{
/** The folder that holds one sub-folder per category. */
inline constexpr std::string_view rootFolder{"resources/factory_patches"};

struct Resource
{
    /** Its path below the source tree, with "/" between the parts. */
    const char *name;
    std::string_view text;
};

/** Every built-in file, in byte order of the names (generated at build time). */
extern const Resource resources[];
extern const size_t resourceCount;

/**
 * The names of the entries (files and folders) directly inside `folder`, in byte
 * order. Throws std::filesystem::filesystem_error (no such file or directory)
 * when no resource lies inside it.
 */
std::vector<std::string> listFolder(std::string_view folder);

/**
 * The text of the file `name`. Throws std::filesystem::filesystem_error (no such
 * file or directory) naming it when there is no such file, also when `name` is a folder.
 */
std::string_view read(std::string_view name);
} // namespace quorvel::plenna::presets::factory
