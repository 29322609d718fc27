#pragma once

#include <string>

namespace lexitally::cli {

// Removes the results file still being written under its temporary name when
// a signal ends lexitally-rank (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ
// past a file size limit, ...), instead of leaving it, as large as
// the results, until the next save to that name. The signal then takes its
// default course, so the exit status still says which signal ended the
// program. On Windows the same holds for Ctrl+C, Ctrl+Break and the console
// closing (SetConsoleCtrlHandler), and the exit code says so.

// Takes over every signal whose default action ends the process, but those
// of a fault in the program (SIGSEGV, ...), except where they are ignored (as
// SIGINT for a program that a shell starts in the background, or SIGXFSZ,
// whose write then fails with EFBIG instead).
void CatchInterruptions();

// The file to remove when interrupted, `name` in the open folder `folder`
// (on Windows: `name` is the whole path); an empty name: none. Meant as SaveResults's TemporaryFileWatcher, which
// calls it with signals held off, so a handler never sees half a name.
void RemoveOnInterruption(int folder, const std::string& name);

}  // namespace lexitally::cli
