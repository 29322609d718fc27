#include "SystemMemory.h"

#include <windows.h>

namespace lexitally {

std::optional<std::uint64_t> AvailableMemory()
{
    // ullAvailPhys counts the standby list, the file cache Windows gives up
    // first, as Linux's MemAvailable counts its page cache.
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return std::nullopt;
    return status.ullAvailPhys;
}

}  // namespace lexitally
