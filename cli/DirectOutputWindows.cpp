#include "DirectOutput.h"

#include <windows.h>

#include "FileAccessError.h"
#include "FileFailure.h"
#include "detail/WideNames.h"

namespace lexitally::cli {
namespace {

// Which file `handle` has open: its volume and its number there.
bool SameFile(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION first = {};
    BY_HANDLE_FILE_INFORMATION second = {};
    return GetFileType(a) == FILE_TYPE_DISK && GetFileType(b) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

DirectOutput::DirectOutput(const std::string& name)
{
    const std::wstring wide = detail::WideName(name);
    // Opened to look at it only: no access asked, so a file in use by
    // another program, or one this user may not write, is still told apart.
    const HANDLE target = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE)
        return;
    const DWORD type = GetFileType(target);
    // Even a regular file: whoever opened it there chose how it is written
    // (appended to, by `>>`), and replacing it would leave that handle
    // writing into a file no name leads to.
    for (const DWORD own : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE standard = GetStdHandle(own);
        if (standard != nullptr && standard != INVALID_HANDLE_VALUE && SameFile(standard, target)) {
            CloseHandle(target);
            handle_ = reinterpret_cast<WritableHandle>(standard);
            return;
        }
    }
    CloseHandle(target);
    if (type == FILE_TYPE_DISK)
        return;
    const HANDLE opened = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        RaiseFileFailure(static_cast<int>(GetLastError()));
    // The name may have been given to a regular file meanwhile: that one is
    // replaced, not written over.
    if (GetFileType(opened) == FILE_TYPE_DISK) {
        CloseHandle(opened);
        return;
    }
    handle_ = reinterpret_cast<WritableHandle>(opened);
    owned_ = true;
}

DirectOutput::~DirectOutput()
{
    if (owned_)
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void CheckStandardOutputOpen(const std::string& shownName)
{
    const HANDLE standard = GetStdHandle(STD_OUTPUT_HANDLE);
    if (standard == nullptr || standard == INVALID_HANDLE_VALUE)
        throw FileAccessError(shownName, SystemFailureText(ERROR_INVALID_HANDLE));
}

}  // namespace lexitally::cli
