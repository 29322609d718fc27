#include "InterruptCleanup.h"

#include <mutex>

#include <windows.h>

#include "detail/WideNames.h"

namespace lexitally::cli {
namespace {

// Windows calls the console's handler on a thread of its own, while the save
// goes on: the name is handed over under a lock, not as a signal handler's.
std::mutex pendingLock;
std::wstring pendingPath;  // empty: nothing to remove

BOOL WINAPI RemoveAndEnd(DWORD)
{
    {
        const std::lock_guard<std::mutex> lock(pendingLock);
        // The save opened the file sharing its deletion, for this: it goes
        // when the save's handle is closed, as the process ends.
        if (!pendingPath.empty())
            DeleteFileW(pendingPath.c_str());
        pendingPath.clear();
    }
    // Ended here rather than by the default handler, with the exit code that
    // says so, as Windows' own handler gives it: Wine's exits with 0.
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace

void CatchInterruptions()
{
    // Ctrl+C, Ctrl+Break, the console window closed, the user logging off or
    // the system shutting down: each comes to the handler.
    SetConsoleCtrlHandler(RemoveAndEnd, TRUE);
}

void RemoveOnInterruption(int, const std::string& name)
{
    std::wstring path;
    try {
        path = detail::WideName(name);
    } catch (...) {
        // A name the save itself could not have made: nothing to remove.
    }
    const std::lock_guard<std::mutex> lock(pendingLock);
    pendingPath = std::move(path);
}

}  // namespace lexitally::cli
