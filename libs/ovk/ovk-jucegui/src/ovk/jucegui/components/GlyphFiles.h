/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <cstddef>
#include <string_view>

// The glyph SVGs, compiled into the toolkit from res/glyphs and reached by their
// paths "res/glyphs/<file>". Read-only data: any thread.
namespace ovk::jucegui::components::glyph_files
{
struct File
{
    const char *path;
    std::string_view bytes;
};

/** Every glyph file, in byte order of the paths (generated at build time). */
extern const File files[];
extern const size_t fileCount;

/** The bytes of the file at `path`, or nullptr in `data()` when there is none. */
std::string_view find(std::string_view path);
} // namespace ovk::jucegui::components::glyph_files
