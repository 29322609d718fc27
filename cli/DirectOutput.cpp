#include "DirectOutput.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileFailure.h"

namespace lexitally::cli {
namespace {

bool IsStream(const struct stat& status)
{
    return S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

bool IsSameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

DirectOutput::DirectOutput(const std::string& name)
{
    struct stat target = {};
    if (stat(name.c_str(), &target) != 0)
        return;
    // Even a regular file: whoever opened it there chose how it is written
    // (appended to, by `>>`), and replacing it would leave that descriptor
    // writing into a file no name leads to.
    for (const int own : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat status = {};
        if (fstat(own, &status) == 0 && IsSameFile(status, target)) {
            fd_ = own;
            return;
        }
    }
    if (!IsStream(target))
        return;
    opened_ = FileDescriptor(open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!opened_.IsOpen())
        RaiseFileFailure(errno);
    // The name may have been given to a regular file meanwhile: that one is
    // replaced, not written over.
    struct stat status = {};
    if (fstat(opened_.Get(), &status) != 0)
        RaiseFileFailure(errno);
    if (!IsStream(status)) {
        opened_.Reset();
        return;
    }
    fd_ = opened_.Get();
}

}  // namespace lexitally::cli
