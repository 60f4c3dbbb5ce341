/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/replace_file.h"

#include <atomic>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovk::plugininfra
{
namespace fs = std::filesystem;

namespace
{
/** Writes all of `text`, through interrupted and short writes; false on an error. */
bool writeAll(int fd, std::string_view text)
{
    while (!text.empty())
    {
        const auto n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

/**
 * A name of its own for each process and call, short and hidden and without an
 * extension, so that it fits beside a file name of any length and no scan of the
 * folder for one kind of file lists it.
 */
fs::path temporaryBeside(const fs::path &file)
{
    static std::atomic<unsigned> serial{0};
    return file.parent_path() / (".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
}
} // namespace

bool replaceFile(const fs::path &file, std::string_view text)
{
    // Renaming over a link would cut it off from the file it names, the one the
    // user means to replace.
    std::error_code ec;
    auto target = file;
    if (fs::is_symlink(fs::symlink_status(file, ec)))
    {
        target = fs::weakly_canonical(file, ec);
        if (ec)
            return false;
    }

    const auto temp = temporaryBeside(target);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat old
    {
    };
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    // Without the flush a power cut soon after the rename could leave an empty file
    // in place of both the old text and the new.
    bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written)
    {
        fs::remove(temp, ec);
        return false;
    }
    try
    {
        fs::rename(temp, target);
    }
    catch (const fs::filesystem_error &)
    {
        fs::remove(temp, ec);
        throw;
    }
    return true;
}
} // namespace ovk::plugininfra
