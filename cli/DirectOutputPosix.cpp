#include "DirectOutput.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileAccessError.h"
#include "FileDescriptor.h"
#include "FileFailure.h"

namespace lexitally::cli {
namespace {

bool IsStreamFile(const struct stat& status)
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
            handle_ = own;
            return;
        }
    }
    if (!IsStreamFile(target))
        return;
    FileDescriptor opened(open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!opened.IsOpen())
        RaiseFileFailure(errno);
    // The name may have been given to a regular file meanwhile: that one is
    // replaced, not written over.
    struct stat status = {};
    if (fstat(opened.Get(), &status) != 0)
        RaiseFileFailure(errno);
    if (!IsStreamFile(status))
        return;
    handle_ = opened.Release();
    owned_ = true;
}

DirectOutput::~DirectOutput()
{
    if (owned_)
        close(static_cast<int>(handle_));
}

void CheckStandardOutputOpen(const std::string& shownName)
{
    if (fcntl(STDOUT_FILENO, F_GETFL) < 0)
        throw FileAccessError(shownName, SystemFailureText(errno));
}

}  // namespace lexitally::cli
