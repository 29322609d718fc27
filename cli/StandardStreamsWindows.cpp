#include "StandardStreams.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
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
    // Bytes as they are, as on Linux: the C library's text mode would turn
    // each LF of a message into CR LF, and a CR LF of a result into CR CR LF.
    // (Results bypass it already, written to the handle.)
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    // The console's output code page is the console's, shared with the shell
    // that started the program: it is given back when the program ends.
    const UINT current = GetConsoleOutputCP();
    if (current != 0 && current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        consoleCodePage = current;
        std::atexit(RestoreConsoleCodePage);
    }
}

}  // namespace lexitally::cli
