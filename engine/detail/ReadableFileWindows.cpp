#include "detail/ReadableFile.h"

#include <algorithm>

#include <windows.h>

#include "detail/WideNames.h"

namespace lexitally::detail {
namespace {

std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// What a handle of CreateFileW leads to. A console, a printer port, a mailslot
// are "devices"; a pipe is a named pipe as on Linux (Windows' anonymous pipes
// are named pipes too).
FileKind KindOf(HANDLE handle, std::error_code& error)
{
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: {
        FILE_BASIC_INFO basic = {};
        if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
            error = LastError();
            return FileKind::Device;
        }
        return (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder : FileKind::Regular;
    }
    case FILE_TYPE_PIPE:
        return FileKind::NamedPipe;
    case FILE_TYPE_UNKNOWN:
        if (GetLastError() != NO_ERROR)
            error = LastError();
        return FileKind::Device;
    default:
        return FileKind::Device;
    }
}

// The bytes from the file position of `handle` to the end of the regular file
// it has open; 0 for anything else.
std::uint64_t BytesLeftIn(HANDLE handle)
{
    LARGE_INTEGER size = {};
    LARGE_INTEGER at = {};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) ||
        !SetFilePointerEx(handle, {}, &at, FILE_CURRENT) || at.QuadPart >= size.QuadPart)
        return 0;
    return static_cast<std::uint64_t>(size.QuadPart - at.QuadPart);
}

// Which file `handle` has open: its volume and its number there.
bool IdentityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& identity)
{
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &identity) != 0;
}

}  // namespace

void ReadableFile::Close() noexcept
{
    if (owned_ && handle_ != None)
        CloseHandle(AsHandle(handle_));
    handle_ = None;
    owned_ = false;
}

ReadableFile ReadableFile::Open(const std::string& path, Opening, std::error_code& error)
{
    error.clear();
    std::wstring wide;
    try {
        wide = WideName(path);
    } catch (...) {
        error = {ERROR_INVALID_NAME, std::system_category()};
        return {};
    }
    // Others may go on reading, writing, renaming or removing the file, as
    // they may while any Windows editor has a file open to read. A folder
    // opens only with FILE_FLAG_BACKUP_SEMANTICS, so that it can be named as
    // one rather than refused as "Access denied". Opening a pipe does not
    // wait for its writer on Windows.
    const HANDLE handle = CreateFileW(
        wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return {};
    }
    return {reinterpret_cast<Handle>(handle), true};
}

ReadableFile ReadableFile::StandardInput() { return {reinterpret_cast<Handle>(GetStdHandle(STD_INPUT_HANDLE)), false}; }

FileKind ReadableFile::Kind(std::error_code& error) const
{
    error.clear();
    return KindOf(AsHandle(handle_), error);
}

std::optional<FileKind> ReadableFile::KindAt(const std::string& path)
{
    std::error_code error;
    const ReadableFile file = Open(path, Opening::WithoutWaiting, error);
    if (error)
        return std::nullopt;
    const FileKind kind = file.Kind(error);
    if (error)
        return std::nullopt;
    return kind;
}

std::uint64_t ReadableFile::BytesLeftAt(const std::string& path)
{
    std::error_code error;
    const ReadableFile file = Open(path, Opening::WithoutWaiting, error);
    return error ? 0 : BytesLeftIn(AsHandle(file.handle_));
}

std::uint64_t ReadableFile::BytesLeftInStandardInput() { return BytesLeftIn(GetStdHandle(STD_INPUT_HANDLE)); }

bool ReadableFile::IsStandardInputAt(const std::string& path)
{
    std::error_code error;
    const ReadableFile file = Open(path, Opening::WithoutWaiting, error);
    BY_HANDLE_FILE_INFORMATION named = {};
    BY_HANDLE_FILE_INFORMATION standard = {};
    return !error && IdentityOf(AsHandle(file.handle_), named) &&
           IdentityOf(GetStdHandle(STD_INPUT_HANDLE), standard) &&
           named.dwVolumeSerialNumber == standard.dwVolumeSerialNumber &&
           named.nFileIndexHigh == standard.nFileIndexHigh && named.nFileIndexLow == standard.nFileIndexLow;
}

std::size_t ReadableFile::Read(char* into, std::size_t size, std::error_code& error) const
{
    error.clear();
    // ReadFile takes at most 4 GiB - 1 at a time.
    const auto asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), into, asked, &got, nullptr)) {
        const DWORD failure = GetLastError();
        // The end of a pipe whose writer has closed it, as Linux's read()
        // returns 0 there.
        if (failure == ERROR_BROKEN_PIPE)
            return 0;
        // A folder, opened to be told apart, cannot be read: Windows' own
        // programs say "Access is denied" of it, where the bare read's
        // "Incorrect function" would tell the user nothing.
        std::error_code kindError;
        if (failure == ERROR_INVALID_FUNCTION && Kind(kindError) == FileKind::Folder) {
            error = {ERROR_ACCESS_DENIED, std::system_category()};
            return 0;
        }
        error = {static_cast<int>(failure), std::system_category()};
        return 0;
    }
    return got;
}

}  // namespace lexitally::detail
