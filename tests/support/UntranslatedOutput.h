#pragma once

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace lexitally::testing {

// For a child process of a test, whose standard output the test compares
// byte for byte: Windows' C library writes stdout in text mode, each LF as
// CR LF, where Linux writes the bytes as they are. In binary mode the child
// says the same bytes on both, so that a stray CR the child itself writes
// still shows. Called before anything is written (printf, or a QTextStream
// on stdout, which writes through the same FILE).
inline void UseUntranslatedStandardOutput()
{
#ifdef _WIN32
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

}  // namespace lexitally::testing
