#include "detail/SystemErrors.h"

#include <windows.h>

namespace lexitally::detail {
namespace {

// The writer creates its file, so ERROR_FILE_NOT_FOUND can only come from a
// file that vanished under it; a name Windows cannot hold (123) and a drive
// that is not ready (21) keep their own numbers in the unknown-code text.
constexpr SystemErrorKind FileErrors[] = {
    {ERROR_FILE_NOT_FOUND, FileErrorCode::FileNotFound},
    {ERROR_PATH_NOT_FOUND, FileErrorCode::PathNotFound},  // a folder on the path does not exist
    {ERROR_DIRECTORY, FileErrorCode::PathNotFound},       // a name on the path is not a folder
    {ERROR_TOO_MANY_OPEN_FILES, FileErrorCode::TooManyOpenFiles},
    {ERROR_ACCESS_DENIED, FileErrorCode::AccessDenied},      // read-only file, folder without permission
    {ERROR_SHARING_VIOLATION, FileErrorCode::AccessDenied},  // a file in use by another program
    {ERROR_LOCK_VIOLATION, FileErrorCode::AccessDenied},     // a file locked by another program
    {ERROR_WRITE_PROTECT, FileErrorCode::AccessDenied},      // a write-protected medium
    {ERROR_DISK_FULL, FileErrorCode::DiskFull},
    {ERROR_HANDLE_DISK_FULL, FileErrorCode::DiskFull},
    {1295, FileErrorCode::DiskFull},  // ERROR_DISK_QUOTA_EXCEEDED, which MinGW does not define
};

}  // namespace

std::span<const SystemErrorKind> KnownFileErrors() { return FileErrors; }

bool IsMissingFile(int error) { return error == ERROR_FILE_NOT_FOUND; }

int SystemErrorNumber(std::error_code error)
{
    // The readers report Windows codes in the system category; a generic
    // errno can only come from the C library, and is mapped the way the
    // user would read it.
    if (error.category() != std::generic_category())
        return error.value();
    switch (error.value()) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
        return ERROR_ACCESS_DENIED;
    case EMFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    default:
        return error.value();
    }
}

}  // namespace lexitally::detail
