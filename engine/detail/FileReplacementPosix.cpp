#include "detail/FileReplacement.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileDescriptor.h"
#include "FileFailure.h"

namespace lexitally::detail {
namespace {

// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int MaxLinkHops = 40;
// The longest name most Linux file systems accept.
constexpr std::size_t MaxNameBytes = 255;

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

// Opens the folder that holds `path`, a name relative to the folder `base`.
FileDescriptor OpenFolderOf(int base, const std::string& path)
{
    FileDescriptor folder(openat(base, FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
        RaiseFileFailure(errno);
    return folder;
}

// The rule by which the system declines to follow a link when its
// fs.protected_symlinks is set, applied whatever it is set to: in a folder
// that everybody may write to and where only owners may remove names (the
// sticky bit, as in /tmp), only links of this user or of the folder's owner
// are followed. Anybody else's link there could lead the save to any file
// this user may write.
bool MayFollow(int folder, const struct stat& link)
{
    struct stat status = {};
    if (fstat(folder, &status) != 0)
        RaiseFileFailure(errno);
    const bool shared = (status.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == geteuid() || link.st_uid == status.st_uid;
}

std::string ReadLink(int folder, const std::string& name, const struct stat& link)
{
    std::string target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : PATH_MAX), '\0');
    for (;;) {
        const ssize_t length = readlinkat(folder, name.c_str(), target.data(), target.size());
        if (length < 0)
            RaiseFileFailure(errno);
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);  // the link grew since it was looked at
    }
}

// Finds the file that writing to `fileName` would reach: symbolic links at its
// end are followed, even to a file that does not exist yet. Sets `folder` to
// the folder that holds it and `name` to its name there, and tells whether it
// exists, with what it is in `status`. Each link is looked at, judged and
// read in one open folder, which no rename of folders meanwhile can swap for
// another.
bool FollowLinks(const std::string& fileName, FileDescriptor& folder, std::string& name, struct stat& status)
{
    std::string path = fileName;
    for (int hop = 0;; ++hop) {
        name = NameOf(path);
        if (name.empty())  // "folder/": a name for a folder, as open() sees it
            RaiseFileFailure(EISDIR);
        folder = OpenFolderOf(folder.IsOpen() ? folder.Get() : AT_FDCWD, path);
        if (fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                return false;
            RaiseFileFailure(errno);
        }
        if (!S_ISLNK(status.st_mode))
            return true;
        if (hop == MaxLinkHops)
            RaiseFileFailure(ELOOP);
        if (!MayFollow(folder.Get(), status))
            RaiseFileFailure(EACCES);
        path = ReadLink(folder.Get(), name, status);
    }
}

// The file exists: refuse what cannot or must not be replaced. `status`
// becomes that of the file opened, should the name have changed hands since
// it was looked at.
void CheckReplaceable(int folder, const std::string& name, struct stat& status)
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
    const FileDescriptor file(openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    if (!file.IsOpen())
        RaiseFileFailure(errno);
    if (fstat(file.Get(), &status) != 0)
        RaiseFileFailure(errno);
    if (!S_ISREG(status.st_mode))
        RaiseFileFailure(EACCES);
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

bool IsTemporaryName(std::string_view entry, std::string_view prefix)
{
    return entry.size() == prefix.size() + TemporaryRandomLetters && entry.starts_with(prefix) &&
           entry.substr(prefix.size()).find_first_not_of(TemporaryLetters) == std::string_view::npos;
}

// Whether `name` in `folder` still names the file open as `fd`.
bool StillNamed(int fd, int folder, const std::string& name)
{
    struct stat open = {};
    struct stat named = {};
    return fstat(fd, &open) == 0 && fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// A temporary file that a save of this user may have left.
bool IsOwnRegularFile(const struct stat& status) { return S_ISREG(status.st_mode) && status.st_uid == geteuid(); }

// A save holds a lock on its temporary file from its creation until the
// file has taken the target's place, so a temporary file that nobody holds
// is left over from a save that was killed or lost its machine midway.
// Those beside `name` are removed, before they can fill the disk that this
// save needs; any that cannot be opened or locked stay. So do files of
// other users, whatever their name: in a shared folder they are none of this
// save's business.
void RemoveStaleTemporaries(int folder, const std::string& name)
{
    const std::string prefix = TemporaryPrefix(name);
    std::vector<std::string> stale;
    {
        FileDescriptor listingFd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!listingFd.IsOpen())
            return;  // a folder this user may not list; creating the new file tells the rest
        DIR* listing = fdopendir(listingFd.Get());
        if (listing == nullptr)
            return;
        listingFd.Release();  // closedir() closes it
        while (const dirent* entry = readdir(listing)) {
            if (IsTemporaryName(entry->d_name, prefix))
                stale.emplace_back(entry->d_name);
        }
        closedir(listing);
    }
    for (const std::string& entryName : stale) {
        struct stat named = {};
        struct stat open = {};
        if (fstatat(folder, entryName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !IsOwnRegularFile(named))
            continue;  // another user's file, or no file at all: never this save's to remove
        const FileDescriptor file(
            openat(folder, entryName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        // While this lock is held no save can take the file up again.
        if (file.IsOpen() && fstat(file.Get(), &open) == 0 && IsOwnRegularFile(open) &&
            flock(file.Get(), LOCK_EX | LOCK_NB) == 0 && StillNamed(file.Get(), folder, entryName))
            unlinkat(folder, entryName.c_str(), 0);
    }
}

// Runs `action` with every signal held off in this thread when there is a
// watcher to tell, so that no handler finds a temporary file it was not told
// of yet, or one that is gone.
template <typename Action>
void WithSignalsHeld(const TemporaryFileWatcher& watcher, Action action)
{
    if (!watcher) {
        action();
        return;
    }
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    try {
        action();
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void ReportTemporaryFile(const TemporaryFileWatcher& watcher, int folder, const std::string& tempName)
{
    if (watcher)
        watcher(folder, tempName);
}

// Removes the temporary file that this save made, open as `fd`, unless
// something else took its name meanwhile.
void RemoveTemporary(int folder, const std::string& tempName, int fd, const TemporaryFileWatcher& watcher)
{
    WithSignalsHeld(watcher, [&] {
        if (StillNamed(fd, folder, tempName))
            unlinkat(folder, tempName.c_str(), 0);
        ReportTemporaryFile(watcher, folder, {});
    });
}

// Creates a new, empty file beside the target that only this user can open,
// locked as one in use; returns its descriptor and sets `tempName`. Another
// file of the same name is never touched, and a lock is never waited for:
// a file that somebody else holds is given up for another name.
FileDescriptor CreateTemporary(int folder, const std::string& name, const TemporaryFileWatcher& watcher,
                               std::string& tempName)
{
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                           static_cast<std::uint64_t>(getpid()));
    constexpr int Attempts = 100;
    for (int attempt = 1;; ++attempt) {
        tempName = TemporaryName(name, random);
        FileDescriptor file;
        int error = 0;
        WithSignalsHeld(watcher, [&] {
            file = FileDescriptor(openat(folder, tempName.c_str(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                                         S_IRUSR | S_IWUSR));
            if (file.IsOpen())
                ReportTemporaryFile(watcher, folder, tempName);
            else
                error = errno;
        });
        if (!file.IsOpen()) {
            if (error != EEXIST || attempt == Attempts)
                RaiseFileFailure(error);
            continue;
        }
        // Another save of this user may have taken the new file for a stale
        // one in the moment before the lock, and may be removing it; or
        // somebody allowed to open it holds it.
        errno = 0;
        if (flock(file.Get(), LOCK_EX | LOCK_NB) == 0 && StillNamed(file.Get(), folder, tempName))
            return file;
        error = errno != 0 ? errno : EEXIST;
        RemoveTemporary(folder, tempName, file.Get(), watcher);
        if (attempt == Attempts)
            RaiseFileFailure(error);
    }
}

// Gives the replacement the old file's owner and group as far as this user
// may: only root can give a file away, and others only to their own groups.
// Whatever is refused stays this user's, as with any file it creates.
void KeepOwner(int fd, const struct stat& old)
{
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
        return;  // neither is allowed
}

// The process's umask, read without changing it: umask() alone would set
// another one for a moment, which files made meanwhile by other threads
// would get.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    const mode_t mask = umask(S_IWGRP | S_IWOTH);  // no /proc: there is no other way
    umask(mask);
    return mask;
}

// Makes the rename itself survive a crash. The file is already in place when
// this runs, so a failure here is no reason to report the save as failed.
void SyncFolder(int folder)
{
    const FileDescriptor listing(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing.IsOpen())
        fsync(listing.Get());
}

}  // namespace

void WriteAll(WritableHandle file, std::string_view bytes)
{
    const auto fd = static_cast<int>(file);
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            RaiseWriteFailure();
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

WritableHandle StandardOutput() { return STDOUT_FILENO; }

void ReplaceFileSafely(const std::string& fileName, const ContentWriter& writeContent,
                       const TemporaryFileWatcher& watcher)
{
    if (fileName.empty())
        RaiseFileFailure(ENOENT);
    FileDescriptor folder;
    std::string name;
    struct stat old = {};
    const bool replacing = FollowLinks(fileName, folder, name, old);
    if (replacing)
        CheckReplaceable(folder.Get(), name, old);
    // A replacement gets the old file's permissions, a new file those any new
    // file gets; the file is this user's alone until it has them.
    const mode_t mode = replacing ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());

    RemoveStaleTemporaries(folder.Get(), name);
    std::string tempName;
    // The lock goes with the last descriptor of the file, and the file must
    // stay marked as in use until it has the target's place: this one stays
    // open, a second one is written and closed.
    const FileDescriptor lock = CreateTemporary(folder.Get(), name, watcher, tempName);
    try {
        FileDescriptor file(fcntl(lock.Get(), F_DUPFD_CLOEXEC, 0));
        if (!file.IsOpen())
            RaiseFileFailure(errno);
        writeContent(file.Get());
        if (replacing)
            KeepOwner(file.Get(), old);
        // After the owner: giving a file away clears its set-user-ID bits.
        if (fchmod(file.Get(), mode) != 0)
            RaiseFileFailure(errno);
        if (fsync(file.Get()) != 0)
            RaiseWriteFailure();
        if (close(file.Release()) != 0)
            RaiseWriteFailure();
        WithSignalsHeld(watcher, [&] {
            if (renameat(folder.Get(), tempName.c_str(), folder.Get(), name.c_str()) != 0)
                RaiseFileFailure(errno);
            ReportTemporaryFile(watcher, folder.Get(), {});
        });
    } catch (...) {
        RemoveTemporary(folder.Get(), tempName, lock.Get(), watcher);
        throw;
    }
    SyncFolder(folder.Get());
}

}  // namespace lexitally::detail
