/*
 * Plenna - a stereo dual-filter audio effect.
 * SPDX-License-Identifier: GPL-3.0-or-later
 */
#include "ovk/plugininfra/replace_file.h"

#include <atomic>
#include <cerrno>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovk::plugininfra
{
namespace fs = std::filesystem;

namespace
{
std::string errnoText(int e) { return std::generic_category().message(e); }

ReplaceResult notReplaced(std::string reason) { return {false, std::move(reason)}; }

/** Writes all of `text`, through interrupted and short writes; false, with errno set, on an error. */
bool writeAll(int fd, std::string_view text)
{
    while (!text.empty())
    {
        const auto n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
        {
            errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

/**
 * The file that `file` names once every link on its way is followed, also when that
 * file does not exist (a link into a missing folder names a file all the same);
 * nothing, with the reason, when a link cannot be read or the chain does not end.
 */
std::optional<fs::path> followLinks(fs::path file, std::string &reason)
{
    // As many links as the system follows in one path.
    constexpr int maxLinks{40};
    for (int i = 0; i <= maxLinks; ++i)
    {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(file, ec)))
            return file;
        const auto next = fs::read_symlink(file, ec);
        if (ec)
        {
            reason = "Cannot follow the link " + file.string() + ": " + ec.message();
            return std::nullopt;
        }
        // Left unnormalised: the system resolves ".." after the links before it, as here.
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    reason = "Cannot follow the link: " + errnoText(ELOOP);
    return std::nullopt;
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

/**
 * Creates a temporary file beside `file`, stepping over names that exist: one left by
 * a save that was killed carries this process's id when the id comes round again.
 * -1 with errno set when none can be made.
 */
int createTemporaryBeside(const fs::path &file, fs::path &temp)
{
    constexpr int attempts{1000};
    for (int i = 0; i < attempts; ++i)
    {
        temp = temporaryBeside(file);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}
} // namespace

ReplaceResult replaceFile(const fs::path &file, std::string_view text)
{
    // Renaming over a link would cut it off from the file it names, the one the
    // user means to replace.
    std::string reason;
    const auto target = followLinks(file, reason);
    if (!target)
        return notReplaced(reason);

    struct stat old
    {
    };
    const bool existed = ::stat(target->c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // Writing in place would be refused here; the rename would not be, as it needs
    // only the folder.
    if (existed && ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)
    {
        const int e = errno;
        return notReplaced(e == EACCES || e == EPERM ? std::string("The file is read-only")
                                                     : "Cannot write the file: " + errnoText(e));
    }

    fs::path temp;
    const int fd = createTemporaryBeside(*target, temp);
    if (fd < 0)
    {
        const auto folder = target->parent_path().empty() ? fs::path(".") : target->parent_path();
        return notReplaced("Cannot create a file in " + folder.string() + ": " + errnoText(errno));
    }
    if (existed)
        ::fchmod(fd, old.st_mode & 07777);
    // Without the flush a power cut soon after the rename could leave an empty file
    // in place of both the old text and the new.
    int writeError{0};
    if (!writeAll(fd, text) || ::fsync(fd) != 0)
        writeError = errno;
    if (::close(fd) != 0 && writeError == 0)
        writeError = errno;
    std::error_code ec;
    if (writeError != 0)
    {
        fs::remove(temp, ec);
        return notReplaced("Cannot write the file: " + errnoText(writeError));
    }
    try
    {
        fs::rename(temp, *target);
    }
    catch (const fs::filesystem_error &)
    {
        fs::remove(temp, ec);
        throw;
    }
    return {true, {}};
}
} // namespace ovk::plugininfra
