/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <filesystem>
#include <string_view>

namespace ovk::plugininfra
{
/**
 * Replaces `file` with `text` so that it is never seen, nor left, cut: the text goes
 * to a temporary file in the same folder, is flushed to the disk, and is then
 * renamed over `file`. A file that was there keeps its permission bits; a link is
 * kept and the file it names is replaced. On any failure `file` is untouched and
 * the temporary file is gone.
 *
 * False when the temporary file cannot be made or written in full (an unwritable
 * folder, a full disk, a file-size limit); throws std::filesystem::filesystem_error
 * when the rename fails (for example when `file` is a folder). Main thread; two
 * writers at once each use a temporary file of their own.
 */
bool replaceFile(const std::filesystem::path &file, std::string_view text);
} // namespace ovk::plugininfra
