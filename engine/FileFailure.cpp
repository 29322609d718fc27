#include "FileFailure.h"

#include <cstdio>
#include <iterator>
#include <string_view>

#include "Exception.h"
#include "detail/SystemErrors.h"

namespace lexitally {
namespace {

constexpr std::string_view FileNotFound = "File not found";
constexpr std::string_view InvalidFilename = "Invalid filename";
constexpr std::string_view TooManyOpenFiles = "Too many open files";
constexpr std::string_view AccessDenied = "Access denied";
constexpr std::string_view DiskFull = "Disk Full";

std::string_view TextOf(FileErrorCode code)
{
    switch (code) {
    case FileErrorCode::FileNotFound:
        return FileNotFound;
    case FileErrorCode::PathNotFound:
        return InvalidFilename;
    case FileErrorCode::TooManyOpenFiles:
        return TooManyOpenFiles;
    case FileErrorCode::AccessDenied:
        return AccessDenied;
    case FileErrorCode::DiskFull:
        return DiskFull;
    }
    return {};
}

// The kind of failure the system's `error` is, or none.
const detail::SystemErrorKind* KnownFailure(int error)
{
    for (const detail::SystemErrorKind& kind : detail::KnownFileErrors()) {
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
    if (const detail::SystemErrorKind* kind = KnownFailure(error))
        throw FileError(kind->code, std::string(TextOf(kind->code)));
    throw Exception(UnknownFileFailureText(error));
}

void RaiseWriteFailure() { throw FileError(FileErrorCode::DiskFull, std::string(DiskFull)); }

void RaiseReadFailure(const std::string& shownName, std::error_code error)
{
    const int number = detail::SystemErrorNumber(error);
    std::string text;
    if (detail::IsMissingFile(number))
        text = FileNotFound;
    else if (const detail::SystemErrorKind* kind = KnownFailure(number))
        text = TextOf(kind->code);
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

// The C library's words on Linux; on Windows those of FormatMessage, in the
// code page of the program, which is UTF-8.
std::string SystemFailureText(int error) { return std::system_category().message(error); }

std::string ListTooLargeText(std::size_t maxBytes)
{
    return "larger than " + std::to_string(maxBytes >> 20) + " MiB, the most a stop-word list may hold";
}

}  // namespace lexitally
