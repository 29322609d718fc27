#include "detail/FileReplacement.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include <windows.h>

#include "FileFailure.h"
#include "detail/WideNames.h"

namespace lexitally::detail {
namespace {

// The longest name NTFS accepts, in UTF-16 code units.
constexpr std::size_t MaxNameUnits = 255;

constexpr std::wstring_view TemporaryMarker = L".lexitally-";
constexpr std::wstring_view TemporaryLetters = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t TemporaryRandomLetters = 6;

[[noreturn]] void RaiseLastFailure() { RaiseFileFailure(static_cast<int>(GetLastError())); }

// An open handle, closed when this goes out of scope.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { Close(); }

    HANDLE Get() const { return handle_; }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes it, telling whether everything written reached the file.
    bool Close()
    {
        const bool closed = !IsOpen() || CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

// Splits `path` at its last separator (or a drive's colon) into the folder,
// with its separator, and the name.
std::size_t NameStart(const std::wstring& path)
{
    const std::size_t last = path.find_last_of(L"\\/:");
    return last == std::wstring::npos ? 0 : last + 1;
}

// Refuses what cannot or must not be replaced: a folder, a device, and a
// file this user may not write, which is left alone ("Access denied"). A
// read-only file is refused although renaming over it would succeed, as
// writing it in place would be.
void CheckReplaceable(const std::wstring& target)
{
    const OwnedHandle file(CreateFileW(target.c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.IsOpen())
        RaiseLastFailure();
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        RaiseFileFailure(ERROR_ACCESS_DENIED);
}

std::wstring TemporaryName(const std::wstring& folder, const std::wstring& name, std::mt19937_64& random)
{
    // Shorten a long name so that the temporary one still fits, without
    // cutting a surrogate pair in two.
    std::size_t keep = name.size();
    const std::size_t room = MaxNameUnits - 1 - TemporaryMarker.size() - TemporaryRandomLetters;
    if (keep > room) {
        keep = room;
        if (keep > 0 && name[keep] >= 0xDC00 && name[keep] <= 0xDFFF)
            --keep;
    }
    std::wstring result = folder + L"." + name.substr(0, keep) + std::wstring(TemporaryMarker);
    std::uniform_int_distribution<std::size_t> pick(0, TemporaryLetters.size() - 1);
    for (std::size_t i = 0; i < TemporaryRandomLetters; ++i)
        result.push_back(TemporaryLetters[pick(random)]);
    return result;
}

// Removes the temporary files that saves of `name` which were ended midway
// left beside it. A save holds its file open, without sharing it for writing,
// from its creation until it has taken the target's place, so a file that
// can be opened alone, to be deleted when closed, is left over; one that is
// held stays.
void RemoveStaleTemporaries(const std::wstring& folder, const std::wstring& name)
{
    const std::wstring pattern = folder + L"." + name + std::wstring(TemporaryMarker) + L"*";
    WIN32_FIND_DATAW found = {};
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::wstring> stale;
    const std::wstring prefix = L"." + name + std::wstring(TemporaryMarker);
    do {
        const std::wstring_view entry = found.cFileName;
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
            entry.size() == prefix.size() + TemporaryRandomLetters && entry.starts_with(prefix) &&
            entry.substr(prefix.size()).find_first_not_of(TemporaryLetters) == std::wstring_view::npos)
            stale.emplace_back(entry);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::wstring& entry : stale) {
        const std::wstring path = folder + entry;
        const OwnedHandle file(CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    }
}

// Creates a new, empty file beside the target, which nobody else may read or
// write while it is open; returns it and sets `tempPath`. Another file of the
// same name is never touched. Deleting is shared, so that a handler of Ctrl+C
// on another thread can remove the file while this one still writes it.
HANDLE CreateTemporary(const std::wstring& folder, const std::wstring& name, std::wstring& tempPath)
{
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device() ^ GetCurrentProcessId());
    constexpr int Attempts = 100;
    for (int attempt = 1;; ++attempt) {
        tempPath = TemporaryName(folder, name, random);
        const HANDLE file = CreateFileW(tempPath.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        const DWORD error = GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == Attempts)
            RaiseFileFailure(static_cast<int>(error));
    }
}

void ReportTemporaryFile(const TemporaryFileWatcher& watcher, const std::wstring& tempPath)
{
    if (watcher)
        watcher(-1, Utf8Name(tempPath));
}

// Puts the written file in the target's place. ReplaceFileW keeps what the
// old file had that the user may have set: its attributes, its security, its
// streams; where the file system cannot (FAT, some network shares), a rename
// over it serves, as for a new file.
void PutInPlace(const std::wstring& tempPath, const std::wstring& target, bool replacing)
{
    if (replacing && ReplaceFileW(target.c_str(), tempPath.c_str(), nullptr,
                                  REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr))
        return;
    const DWORD replaceError = GetLastError();
    if (MoveFileExW(tempPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return;
    RaiseFileFailure(static_cast<int>(replacing ? replaceError : GetLastError()));
}

}  // namespace

void WriteAll(WritableHandle file, std::string_view bytes)
{
    const auto handle = reinterpret_cast<HANDLE>(file);
    while (!bytes.empty()) {
        // WriteFile takes at most 4 GiB - 1 at a time.
        const auto asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), asked, &written, nullptr) || written == 0)
            RaiseWriteFailure();
        bytes.remove_prefix(written);
    }
}

WritableHandle StandardOutput() { return reinterpret_cast<WritableHandle>(GetStdHandle(STD_OUTPUT_HANDLE)); }

void ReplaceFileSafely(const std::string& fileName, const ContentWriter& writeContent,
                       const TemporaryFileWatcher& watcher)
{
    if (fileName.empty())
        RaiseFileFailure(ERROR_PATH_NOT_FOUND);
    const std::wstring target = WideName(fileName);
    const std::size_t nameStart = NameStart(target);
    const std::wstring folder = target.substr(0, nameStart);
    const std::wstring name = target.substr(nameStart);
    if (name.empty())  // "folder\": a name for a folder
        RaiseFileFailure(ERROR_ACCESS_DENIED);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    if (!replacing) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            RaiseFileFailure(static_cast<int>(error));
    } else {
        // A read-only file is left as it is, whoever may write to it (as
        // root under Wine may).
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
            RaiseFileFailure(ERROR_ACCESS_DENIED);
        CheckReplaceable(target);
    }

    RemoveStaleTemporaries(folder, name);
    std::wstring tempPath;
    OwnedHandle file(CreateTemporary(folder, name, tempPath));
    ReportTemporaryFile(watcher, tempPath);
    try {
        writeContent(reinterpret_cast<WritableHandle>(file.Get()));
        if (!FlushFileBuffers(file.Get()))
            RaiseWriteFailure();
        if (!file.Close())
            RaiseWriteFailure();
        PutInPlace(tempPath, target, replacing);
    } catch (...) {
        file.Close();
        DeleteFileW(tempPath.c_str());
        if (watcher)
            watcher(-1, {});
        throw;
    }
    if (watcher)
        watcher(-1, {});
}

}  // namespace lexitally::detail
