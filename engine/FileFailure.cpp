#include "FileFailure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "Exception.h"

namespace lexitally {
namespace {

struct FileFailureKind {
    int error;  // errno
    FileErrorCode code;
    std::string_view text;
};

constexpr std::string_view InvalidFilename = "Invalid filename";
constexpr std::string_view TooManyOpenFiles = "Too many open files";
constexpr std::string_view AccessDenied = "Access denied";
constexpr std::string_view DiskFull = "Disk Full";

// Every errno the writer reports as a known condition. ENOENT means a folder
// of the path is missing: the file itself is being created, so it can never
// be "not found".
constexpr FileFailureKind FileFailures[] = {
    {ENOENT, FileErrorCode::PathNotFound, InvalidFilename},       // a folder on the path does not exist
    {ENOTDIR, FileErrorCode::PathNotFound, InvalidFilename},      // a name on the path is not a folder
    {EMFILE, FileErrorCode::TooManyOpenFiles, TooManyOpenFiles},  // this process's limit
    {ENFILE, FileErrorCode::TooManyOpenFiles, TooManyOpenFiles},  // the system's limit
    {EACCES, FileErrorCode::AccessDenied, AccessDenied},          // permission refused, read-only file
    {EPERM, FileErrorCode::AccessDenied, AccessDenied},           // e.g. another user's file in a sticky folder
    {EROFS, FileErrorCode::AccessDenied, AccessDenied},           // read-only file system
    {EISDIR, FileErrorCode::AccessDenied, AccessDenied},          // a folder chosen as the file
    {ETXTBSY, FileErrorCode::AccessDenied, AccessDenied},         // a program that is running
    {EBUSY, FileErrorCode::AccessDenied, AccessDenied},           // in use by the system, e.g. a mount point
    {EWOULDBLOCK, FileErrorCode::AccessDenied, AccessDenied},     // every new file held by another process at once
    {ENOSPC, FileErrorCode::DiskFull, DiskFull},                  // no room for the file or its data
    {EDQUOT, FileErrorCode::DiskFull, DiskFull},                  // the user's quota is used up
    {EIO, FileErrorCode::DiskFull, DiskFull},                     // the medium failed
};

constexpr std::string_view FileNotFound = "File not found";

// The kind of failure `error` is, or none.
const FileFailureKind* KnownFailure(int error)
{
    for (const FileFailureKind& kind : FileFailures) {
        if (kind.error == error)
            return &kind;
    }
    return nullptr;
}

// The text of a failure with no code of its own: the error number in at
// least three digits.
std::string UnknownFileFailureText(int error)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", error);
    return "Unknown Run-Time error : " + std::string(digits);
}

// A size as people read it: "950 bytes", "1.0 KB", "5.8 GB" (powers of
// 1000, one decimal).
std::string ShownSize(std::uint64_t bytes)
{
    if (bytes < 1000)
        return std::to_string(bytes) + " bytes";
    static constexpr const char* Units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    // 999.96 KB shows as 1.0 MB, not as 1000.0 KB.
    while (value >= 999.95 && unit + 1 < std::size(Units)) {
        value /= 1000;
        ++unit;
    }
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.1f %s", value, Units[unit]);
    return shown;
}

}  // namespace

void RaiseFileFailure(int error)
{
    if (const FileFailureKind* kind = KnownFailure(error))
        throw FileError(kind->code, std::string(kind->text));
    throw Exception(UnknownFileFailureText(error));
}

void RaiseWriteFailure() { throw FileError(FileErrorCode::DiskFull, std::string(DiskFull)); }

void RaiseReadFailure(const std::string& shownName, std::error_code error)
{
    // The error numbers of the table, on a system whose codes are others.
    const std::error_condition condition = error.default_error_condition();
    const int number = condition.category() == std::generic_category() ? condition.value() : error.value();
    std::string text;
    if (number == ENOENT)
        text = FileNotFound;
    else if (const FileFailureKind* kind = KnownFailure(number))
        text = kind->text;
    else
        text = UnknownFileFailureText(number);
    throw FileReadError(text, shownName, error);
}

void RaiseNotATextFile(const std::string& shownName, FileKind kind)
{
    const char* shownKind = kind == FileKind::Folder      ? "a folder"
                            : kind == FileKind::NamedPipe ? "a named pipe"
                            : kind == FileKind::Socket    ? "a socket"
                                                          : "a device";
    throw Exception(shownName + " is " + shownKind + ", not a text file");
}

void RaiseNoText(const std::string& shownName) { throw Exception(shownName + " holds no text"); }

void RaiseTooLargeToLoad(const std::string& shownName, std::uint64_t boundBytes)
{
    throw Exception(shownName + " is too large to load: the text passed " + ShownSize(boundBytes) +
                    ", a quarter of the memory free");
}

std::string SystemFailureText(int error) { return std::strerror(error); }

std::string ListTooLargeText(std::size_t maxBytes)
{
    return "larger than " + std::to_string(maxBytes >> 20) + " MiB, the most a stop-word list may hold";
}

}  // namespace lexitally
