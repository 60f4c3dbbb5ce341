/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/jucegui/components/GlyphFiles.h"

#include <algorithm>

namespace ovk::jucegui::components::glyph_files
{
std::string_view find(std::string_view path)
{
    const File *end = files + fileCount;
    // The binary search needs files sorted by path in byte order; lower_bound returns the first
    // entry whose path is not less than the one asked for.
    const File *it = std::lower_bound(files, end, path, [](const File &f, std::string_view p) {
        return std::string_view(f.path) < p;
    });
    // A missing path yields a default view whose data() is null, which callers test for.
    if (it == end || std::string_view(it->path) != path)
        return {};
    return it->bytes;
}
} // namespace ovk::jucegui::components::glyph_files
