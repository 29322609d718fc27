#include "FileFailure.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "Exception.h"

namespace lexitally {
namespace {

struct FileFailureKind {
    int error;  // errno
    int code;   // the run-time error code carried by EInOutError
    std::string_view text;
};

constexpr std::string_view InvalidFilename = "Invalid filename";
constexpr std::string_view TooManyOpenFiles = "Too many open files";
constexpr std::string_view AccessDenied = "Access denied";
constexpr std::string_view DiskFull = "Disk Full";

// Every errno the writer reports as a known condition. ENOENT means a folder
// of the path is missing: the file itself is being created, so it can never
// be "not found", and code 2 has no errno here.
constexpr FileFailureKind FileFailures[] = {
    {ENOENT, 3, InvalidFilename},    // a folder on the path does not exist
    {ENOTDIR, 3, InvalidFilename},   // a name on the path is not a folder
    {EMFILE, 4, TooManyOpenFiles},   // this process's limit
    {ENFILE, 4, TooManyOpenFiles},   // the system's limit
    {EACCES, 5, AccessDenied},       // permission refused, read-only file
    {EPERM, 5, AccessDenied},        // e.g. another user's file in a sticky folder
    {EROFS, 5, AccessDenied},        // read-only file system
    {EISDIR, 5, AccessDenied},       // a folder chosen as the file
    {ETXTBSY, 5, AccessDenied},      // a program that is running
    {EBUSY, 5, AccessDenied},        // in use by the system, e.g. a mount point
    {EWOULDBLOCK, 5, AccessDenied},  // every new file held by another process at once
    {ENOSPC, 101, DiskFull},         // no room for the file or its data
    {EDQUOT, 101, DiskFull},         // the user's quota is used up
    {EIO, 101, DiskFull},            // the medium failed
};

constexpr int WriteFailureCode = 101;

}  // namespace

std::string UnknownFileFailureText(int error)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", error);
    return "Unknown Run-Time error : " + std::string(digits);
}

void RaiseFileFailure(int error)
{
    for (const FileFailureKind& kind : FileFailures) {
        if (kind.error == error)
            throw EInOutError(kind.code, std::string(kind.text));
    }
    throw Exception(UnknownFileFailureText(error));
}

void RaiseWriteFailure()
{
    throw EInOutError(WriteFailureCode, std::string(DiskFull));
}

}  // namespace lexitally
