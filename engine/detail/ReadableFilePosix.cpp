/*
 * Wraps POSIX descriptors: Open and StandardInput make the object, and the ownership flag they set
 * decides whether Close gives the descriptor back. Kind and Read work on that descriptor, while
 * the queries by path ask stat and open nothing. A failed system call ends as an error_code taken
 * from errno, or as an empty, zero or false answer where there is no error parameter.
 */
#include "detail/ReadableFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lexitally::detail {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

FileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISFIFO(mode))
        return FileKind::NamedPipe;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    // Character and block devices, and whatever else matched no test above.
    return FileKind::Device;
}

}  // namespace

void ReadableFile::Close() noexcept
{
    if (owned_ && handle_ != None)
        ::close(static_cast<int>(handle_));
    // Forgetting the handle makes a second Close do nothing, so the number, which the system may
    // have reused, is not closed twice.
    handle_ = None;
    owned_ = false;
}

ReadableFile ReadableFile::Open(const std::string& path, Opening opening, std::error_code& error)
{
    error.clear();
    // Without O_NONBLOCK, opening a named pipe waits for a writer.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (opening == Opening::WithoutWaiting ? O_NONBLOCK : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        error = LastError();
        return {};
    }
    return {fd, true};
}

ReadableFile ReadableFile::StandardInput() { return {STDIN_FILENO, false}; }

FileKind ReadableFile::Kind(std::error_code& error) const
{
    error.clear();
    struct stat status = {};
    if (::fstat(static_cast<int>(handle_), &status) != 0) {
        error = LastError();
        // Only a filler: callers must look at `error` before trusting the kind.
        return FileKind::Device;
    }
    return KindOf(status.st_mode);
}

std::optional<FileKind> ReadableFile::KindAt(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return KindOf(status.st_mode);
}

std::uint64_t ReadableFile::BytesLeftAt(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

std::uint64_t ReadableFile::BytesLeftInStandardInput()
{
    struct stat status = {};
    if (::fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return 0;
    // Moving by 0 from the current position only reports it. With 300 of 1000 bytes read, 700 are
    // left; at or past the end, 0.
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    return at >= 0 && at < status.st_size ? static_cast<std::uint64_t>(status.st_size - at) : 0;
}

bool ReadableFile::IsStandardInputAt(const std::string& path)
{
    struct stat named = {}, standard = {};
    // Inode numbers are unique only within one file system, so the device must match too.
    return ::stat(path.c_str(), &named) == 0 && ::fstat(STDIN_FILENO, &standard) == 0 &&
           named.st_dev == standard.st_dev && named.st_ino == standard.st_ino;
}

std::size_t ReadableFile::Read(char* into, std::size_t size, std::error_code& error) const
{
    error.clear();
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle_), into, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            error = LastError();
            return 0;
        }
    }
}

}  // namespace lexitally::detail
