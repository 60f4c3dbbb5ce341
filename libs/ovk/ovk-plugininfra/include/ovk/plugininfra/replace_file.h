/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ovk::plugininfra
{
/** What `replaceFile` did. */
struct ReplaceResult
{
    bool replaced{false};
    /** Why the file was not replaced, in words for a log line or the user; empty when it was. */
    std::string reason;
};

/**
 * Replaces `file` with `text` so that it is never seen, nor left, cut: the text goes
 * to a temporary file in the same folder, is flushed to the disk, and is then
 * renamed over `file`. A file that was there keeps its permission bits. A link is
 * kept, always: the file it names (through any chain of links) is replaced, or
 * created when it is missing and its folder exists; when the folder is missing too
 * (a link into an unmounted drive) nothing is written.
 *
 * A file this process may not write (read-only for this user, or on a read-only
 * file system) is refused, as writing into it would be, though the folder would
 * let a new file take its place: the user protected it. A hidden temporary file
 * that an earlier, killed save left behind is stepped over, never reused.
 *
 * Not replaced (with the reason) when the link cannot be followed, the file is
 * protected, or the temporary file cannot be made or written in full (an
 * unwritable or missing folder, a full disk, a file-size limit); throws
 * std::filesystem::filesystem_error when the rename fails (for example when `file`
 * is a folder). Either way `file` is untouched and no temporary file stays.
 * Main thread; two writers at once each use a temporary file of their own.
 */
ReplaceResult replaceFile(const std::filesystem::path &file, std::string_view text);
} // namespace ovk::plugininfra
