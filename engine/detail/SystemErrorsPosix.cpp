#include "detail/SystemErrors.h"

#include <cerrno>

namespace lexitally::detail {
namespace {

// ENOENT means a folder of the path is missing: a file the writer creates can
// never be "not found".
constexpr SystemErrorKind FileErrors[] = {
    {ENOENT, FileErrorCode::PathNotFound},       // a folder on the path does not exist
    {ENOTDIR, FileErrorCode::PathNotFound},      // a name on the path is not a folder
    {EMFILE, FileErrorCode::TooManyOpenFiles},   // this process's limit
    {ENFILE, FileErrorCode::TooManyOpenFiles},   // the system's limit
    {EACCES, FileErrorCode::AccessDenied},       // permission refused, read-only file
    {EPERM, FileErrorCode::AccessDenied},        // e.g. another user's file in a sticky folder
    {EROFS, FileErrorCode::AccessDenied},        // read-only file system
    {EISDIR, FileErrorCode::AccessDenied},       // a folder chosen as the file
    {ETXTBSY, FileErrorCode::AccessDenied},      // a program that is running
    {EBUSY, FileErrorCode::AccessDenied},        // in use by the system, e.g. a mount point
    {EWOULDBLOCK, FileErrorCode::AccessDenied},  // every new file held by another process at once
    {ENOSPC, FileErrorCode::DiskFull},           // no room for the file or its data
    {EDQUOT, FileErrorCode::DiskFull},           // the user's quota is used up
    {EIO, FileErrorCode::DiskFull},              // the medium failed
};

}  // namespace

std::span<const SystemErrorKind> KnownFileErrors() { return FileErrors; }

bool IsMissingFile(int error) { return error == ENOENT; }

int SystemErrorNumber(std::error_code error)
{
    const std::error_condition condition = error.default_error_condition();
    return condition.category() == std::generic_category() ? condition.value() : error.value();
}

}  // namespace lexitally::detail
