#include "SaveGridToFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileFailure.h"
#include "ResultsTable.h"

namespace lexitally {
namespace {

// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int MaxLinkHops = 40;
// The longest name most Linux file systems accept.
constexpr std::size_t MaxNameBytes = 255;
// Lines are collected and reach the file in pieces of about this size.
constexpr std::size_t WriteChunk = 64 * 1024;

constexpr std::string_view CellSeparator = "\t\t";
constexpr std::string_view LineEnd = "\r\n";

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path of the file that writing to `fileName` would reach: symbolic links
// at its end are followed, even to a file that does not exist yet.
std::string FollowLinks(const std::string& fileName)
{
    std::string path = fileName;
    for (int hop = 0;; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT)
                return path;  // a new file; a missing folder shows when it is created
            RaiseFileFailure(errno);
        }
        if (!S_ISLNK(status.st_mode))
            return path;
        if (hop == MaxLinkHops)
            RaiseFileFailure(ELOOP);

        std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX), '\0');
        for (;;) {
            const ssize_t length = readlink(path.c_str(), target.data(), target.size());
            if (length < 0)
                RaiseFileFailure(errno);
            if (static_cast<std::size_t>(length) < target.size()) {
                target.resize(static_cast<std::size_t>(length));
                break;
            }
            target.resize(target.size() * 2);  // the link grew since lstat
        }
        path = (!target.empty() && target.front() == '/') ? target : FolderOf(path) + "/" + target;
    }
}

// The file exists: refuse what cannot or must not be replaced.
void CheckReplaceable(const std::string& path, const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        RaiseFileFailure(EISDIR);
    // Replacing a device, pipe or socket would remove it, and writing into
    // one can block for ever.
    if (!S_ISREG(status.st_mode))
        RaiseFileFailure(EACCES);
    // Opening for writing, without truncating, asks exactly what writing the
    // file in place would: read-only files, read-only file systems and running
    // programs are refused, although renaming over them would succeed.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        RaiseFileFailure(errno);
    close(fd);
}

constexpr std::string_view TemporaryMarker = ".lexitally-";
constexpr std::string_view TemporaryLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t TemporaryRandomLetters = 6;

// What every temporary file beside `name` is called up to its random
// letters: hidden from listings, and saying whose it is.
std::string TemporaryPrefix(const std::string& name)
{
    // Shorten a long name so that the temporary one still fits, without
    // cutting a UTF-8 character in two.
    std::size_t keep = name.size();
    const std::size_t room = MaxNameBytes - 1 - TemporaryMarker.size() - TemporaryRandomLetters;
    if (keep > room) {
        keep = room;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
    }
    std::string prefix = ".";
    prefix.append(name, 0, keep).append(TemporaryMarker);
    return prefix;
}

std::string TemporaryName(const std::string& name, std::mt19937_64& random)
{
    std::string result = TemporaryPrefix(name);
    std::uniform_int_distribution<std::size_t> pick(0, TemporaryLetters.size() - 1);
    for (std::size_t i = 0; i < TemporaryRandomLetters; ++i)
        result.push_back(TemporaryLetters[pick(random)]);
    return result;
}

// Whether `path` still names the file open as `fd`.
bool StillNamed(int fd, const std::string& path)
{
    struct stat open {}, named {};
    return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// A save holds a lock on its temporary file from its creation until the
// file has taken the target's place, so a temporary file that nobody holds
// is left over from a save that was killed or lost its machine midway.
// Those beside `name` are removed, before they can fill the disk that this
// save needs; any that cannot be opened or locked stay.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name)
{
    const std::string prefix = TemporaryPrefix(name);
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;  // creating the new file will tell what is wrong with the folder
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view entryName = entry->d_name;
        if (entryName.size() == prefix.size() + TemporaryRandomLetters && entryName.starts_with(prefix) &&
            entryName.substr(prefix.size()).find_first_not_of(TemporaryLetters) == std::string_view::npos)
            stale.emplace_back(entryName);
    }
    closedir(listing);
    for (const std::string& entryName : stale) {
        const std::string path = (folder == "/" ? std::string() : folder) + "/" + entryName;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status {};
        // While this lock is held no save can take the file up again.
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            StillNamed(fd, path))
            unlink(path.c_str());
        close(fd);
    }
}

// Creates a new, empty file beside the target, locked as one in use; returns
// its descriptor and sets `tempPath`. Another file of the same name is never
// touched.
int CreateTemporary(const std::string& folder, const std::string& name, mode_t mode, std::string& tempPath)
{
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                           static_cast<std::uint64_t>(getpid()));
    constexpr int Attempts = 100;
    for (int attempt = 0;; ++attempt) {
        tempPath = (folder == "/" ? std::string() : folder) + "/" + TemporaryName(name, random);
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd < 0) {
            if (errno != EEXIST || attempt + 1 == Attempts)
                RaiseFileFailure(errno);
            continue;
        }
        // Another save may have taken the new file for a stale one in the
        // moment before the lock and removed it: then a new one is needed.
        errno = 0;
        if (flock(fd, LOCK_EX) == 0 && StillNamed(fd, tempPath))
            return fd;
        const int error = errno != 0 ? errno : EEXIST;
        close(fd);
        if (attempt + 1 == Attempts)
            RaiseFileFailure(error);
    }
}

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            RaiseWriteFailure();
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void WriteGrid(int fd, const ResultsTable& table)
{
    std::string buffer;
    buffer.reserve(WriteChunk + 1024);
    // Pieces go out through the buffer, except a long cell (a word of
    // megabytes, say), which is written from the table instead of copied.
    const auto put = [&](std::string_view piece) {
        if (piece.size() < WriteChunk) {
            buffer.append(piece);
            return;
        }
        WriteAll(fd, buffer);
        buffer.clear();
        WriteAll(fd, piece);
    };
    const std::int64_t rows = table.RowCount();
    for (std::int64_t row = 0; row < rows; ++row) {
        put(table.Cell(0, row));
        put(CellSeparator);
        put(table.Cell(1, row));
        put(CellSeparator);
        put(table.Cell(2, row));
        put(LineEnd);
        if (buffer.size() >= WriteChunk) {
            WriteAll(fd, buffer);
            buffer.clear();
        }
    }
    WriteAll(fd, buffer);
}

namespace {

// Gives the replacement the old file's owner and group as far as this user
// may: only root can give a file away, and others only to their own groups.
// Whatever is refused stays this user's, as with any file it creates.
void KeepOwner(int fd, const struct stat& old)
{
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
        return;  // neither is allowed
}

// Makes the rename itself survive a crash. The file is already in place when
// this runs, so a failure here is no reason to report the save as failed.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

void SaveGridToFile(const ResultsTable& table, const std::string& fileName)
{
    if (fileName.empty())
        RaiseFileFailure(ENOENT);
    const std::string path = FollowLinks(fileName);
    const std::string folder = FolderOf(path);
    const std::string name = NameOf(path);
    if (name.empty())  // "folder/": a name for a folder, as open() sees it
        RaiseFileFailure(EISDIR);

    struct stat old {};
    const bool replacing = stat(path.c_str(), &old) == 0;
    if (replacing)
        CheckReplaceable(path, old);
    else if (errno != ENOENT)
        RaiseFileFailure(errno);

    // A new file gets the permissions any new file gets (umask applies); a
    // replacement is private until it has the old file's owner and mode.
    RemoveStaleTemporaries(folder, name);
    std::string tempPath;
    int fd = CreateTemporary(folder, name, replacing ? S_IRUSR | S_IWUSR : 0666, tempPath);
    // The lock goes with the last descriptor of the file, and the file must
    // stay marked as in use until it has the target's place.
    int lockFd = -1;
    try {
        lockFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (lockFd < 0)
            RaiseFileFailure(errno);
        if (replacing) {
            KeepOwner(fd, old);
            if (fchmod(fd, old.st_mode & 07777) != 0)
                RaiseFileFailure(errno);
        }
        WriteGrid(fd, table);
        if (fsync(fd) != 0)
            RaiseWriteFailure();
        const int closing = fd;
        fd = -1;
        if (close(closing) != 0)
            RaiseWriteFailure();
        if (rename(tempPath.c_str(), path.c_str()) != 0)
            RaiseFileFailure(errno);
    } catch (...) {
        if (fd >= 0)
            close(fd);
        unlink(tempPath.c_str());
        if (lockFd >= 0)
            close(lockFd);
        throw;
    }
    close(lockFd);
    SyncFolder(folder);
}

}  // namespace lexitally
