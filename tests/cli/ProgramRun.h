#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace lexitally {

// A program run as a user runs it from a shell, for the end-to-end tests of
// the command line: in a process of its own, its standard streams
// redirected, its exit status and what it wrote on them collected. Through
// posix_spawn on POSIX systems (ProgramRunPosix.cpp), CreateProcessW with
// anonymous pipes on Windows (ProgramRunWindows.cpp).
class ProgramRun {
public:
#ifdef _WIN32
    using ProcessId = unsigned long;  // DWORD
    using UserId = unsigned long;
#else
    using ProcessId = pid_t;
    using UserId = uid_t;
#endif

    struct Outcome {
        int status = -1;  // 128 + the signal's number for a program a signal ended
        int signal = 0;   // the signal that ended it, if one did (never on Windows)
        std::string out;
        std::string err;
    };

    struct Invocation {
        std::vector<std::string> args{};                    // UTF-8; on Windows, passed as UTF-16
        std::string input{};                                // sent through a pipe to standard input
        std::optional<std::filesystem::path> inputFile{};   // or standard input redirected from this file
        std::optional<std::filesystem::path> outputFile{};  // standard output into this file instead of a capture
        bool appendToOutputFile = false;                    // as `>>` opens it
        // Standard output captured in a file, through a pipe or through a
        // socket (POSIX only). On POSIX what a pipe or socket holds is read
        // once the program ends, up to what their buffers hold; on Windows a
        // pipe is read while the program runs.
        enum class Capture { File, Pipe, Socket } capture = Capture::File;
        // LC_ALL, the only variable set besides `environment` on POSIX. On
        // Windows the program takes its locale from the user's regional
        // format, not from a variable: this is not passed, and the program
        // gets the test's environment with `environment` added.
        std::string localeVariable = "C.UTF-8";
        std::vector<std::string> environment{};  // more NAME=VALUE entries
        std::optional<UserId> user{};            // run as this user (and group), as `setpriv` runs it (POSIX)
        // Run through a shell, this first: `sh -c` ("ulimit -f 10"), on
        // Windows `cmd /c` ("set X=1").
        std::string shellSetUp{};
        // Called while the program runs, once the input is written, and before
        // standard input is closed unless `closeInputFirst`.
        std::function<void(ProcessId)> whileRunning{};
        bool closeInputFirst = true;
    };

    // Runs `program` in `workFolder` as `call` says; standard output and
    // error go through files of `scratchFolder` where they are files.
    // Failures to start it are the test's (ADD_FAILURE), with an Outcome of
    // status -1.
    static Outcome Run(const std::filesystem::path& program, const Invocation& call,
                       const std::filesystem::path& workFolder, const std::filesystem::path& scratchFolder);
};

}  // namespace lexitally
