#include "StandardStreams.h"

#include <cstdlib>

#include <windows.h>

namespace lexitally::cli {
namespace {

UINT consoleCodePage = 0;  // 0: left as it was

void RestoreConsoleCodePage()
{
    if (consoleCodePage != 0)
        SetConsoleOutputCP(consoleCodePage);
}

}  // namespace

void PrepareStandardStreams()
{
    // The console's output code page is the console's, shared with the shell
    // that started the program: it is given back when the program ends.
    const UINT current = GetConsoleOutputCP();
    if (current != 0 && current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        consoleCodePage = current;
        std::atexit(RestoreConsoleCodePage);
    }
}

}  // namespace lexitally::cli
