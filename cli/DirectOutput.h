#pragma once

#include <string>

#include "WritableHandle.h"

namespace lexitally::cli {

// A results target that is no file to replace but a stream to write into, as
// a shell's redirection writes: a terminal, /dev/null, a FIFO, or a pipe or
// socket reached by name (/dev/stdout, /proc/self/fd/1). Making a file beside
// it and renaming that over it would take its name away from the device;
// such a target is written in place instead, and so is this program's own
// standard output or error by any name, even where that is a regular file.
// Other regular files, names of nothing yet, folders and block devices are
// left to the file replacement, which replaces the first two and refuses the
// others. On Windows the streams are the console (CON, CONOUT$), NUL and
// named pipes (\\.\pipe\...).
class DirectOutput {
public:
    // Opens `name` for writing when it names such a target; a name of the
    // file open as this program's standard output or error gives that
    // descriptor (a socket cannot even be opened by name). Raises the failure
    // of the results file (see RaiseFileFailure) when it cannot be opened.
    explicit DirectOutput(const std::string& name);
    DirectOutput(const DirectOutput&) = delete;
    DirectOutput& operator=(const DirectOutput&) = delete;
    ~DirectOutput();

    // Whether `name` is a stream to write into, and its handle there.
    bool IsStream() const { return handle_ != None; }
    WritableHandle Handle() const { return handle_; }

private:
    static constexpr WritableHandle None = -1;

    WritableHandle handle_ = None;
    bool owned_ = false;  // opened here, rather than a standard stream's
};

// Raises FileAccessError for standard output, shown as `shownName`, when the
// program was started with it closed: no disk is involved, so it is not
// "Disk Full".
void CheckStandardOutputOpen(const std::string& shownName);

}  // namespace lexitally::cli
