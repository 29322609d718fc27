/*
 * Spawns a program, feeds its standard input, waits for it to end and returns its exit status with
 * what it wrote. Redirections, signal settings, arguments and environment are laid out first, as
 * lists the spawn call takes. The parent then closes its copies of the child's descriptors, writes
 * the input, calls the hook and waits; captured output is read only after that. SIGPIPE stays
 * ignored in the calling process once a run has got past its spawn.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestFiles.h"

namespace lexitally {

namespace fs = std::filesystem;
using testfiles::ReadFile;

// With only LC_ALL and `call.environment` set.
ProgramRun::Outcome ProgramRun::Run(const fs::path& program, const Invocation& call, const fs::path& workFolder,
                                    const fs::path& scratchFolder)
{
    const fs::path outPath = call.outputFile.value_or(scratchFolder / "stdout");
    const fs::path errPath = scratchFolder / "stderr";
    int pipeFds[2];
    // Close-on-exec leaves the program only the copy that dup2 puts on descriptor 0. If it
    // inherited the write end too, it would hold its own input open and never read an end of file.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        ADD_FAILURE() << "pipe: " << errno;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (call.inputFile)
        posix_spawn_file_actions_addopen(&actions, 0, call.inputFile->c_str(), O_RDONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    int captureFds[2] = {-1, -1};
    if (call.capture == Invocation::Capture::File) {
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                         O_WRONLY | O_CREAT | (call.appendToOutputFile ? O_APPEND : O_TRUNC), 0644);
    } else {
        const int made = call.capture == Invocation::Capture::Pipe
                             ? pipe2(captureFds, O_CLOEXEC)
                             : socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, captureFds);
        if (made != 0)
            ADD_FAILURE() << "capture: " << errno;
        posix_spawn_file_actions_adddup2(&actions, captureFds[1], 1);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added, so a relative path in the opens above is resolved from
    // the test's folder, not from workFolder.
    posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
    // The test ignores SIGPIPE (see below); the program gets the default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    // An ignored signal stays ignored across exec, so without this flag every run after the first
    // would start its program with SIGPIPE ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argStrings{program.filename().string()};
    if (call.user) {
        const std::string id = std::to_string(*call.user);
        argStrings = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", program.string()};
    } else if (!call.shellSetUp.empty()) {
        // The program's path becomes $0 and its arguments "$@", so the shell does not split or
        // expand them again. Through exec the program takes over the shell's process: pid, and the
        // status waited for, are its own.
        argStrings = {"sh", "-c", call.shellSetUp + "; exec \"$0\" \"$@\"", program.string()};
    }
    argStrings.insert(argStrings.end(), call.args.begin(), call.args.end());
    std::vector<char*> argv;
    // argv points into argStrings, which must not change from here until the spawn.
    for (std::string& arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = call.environment;
    variables.push_back("LC_ALL=" + call.localeVariable);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // The p variant looks up setpriv or sh on the PATH. Both return the error number instead of
    // setting errno.
    const int spawned = call.user || !call.shellSetUp.empty()
                            ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data())
                            : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipeFds[0]);
    // While the parent held this end, the read loop at the end would never see end of file.
    if (captureFds[1] >= 0)
        close(captureFds[1]);
    if (spawned != 0) {
        close(pipeFds[1]);
        ADD_FAILURE() << "cannot start " << program << ": " << spawned;
        return {};
    }
    // A program that stops early leaves the rest unread: EPIPE, not death.
    signal(SIGPIPE, SIG_IGN);
    std::string_view pending = call.input;
    while (!pending.empty()) {
        const ssize_t written = write(pipeFds[1], pending.data(), pending.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        pending.remove_prefix(static_cast<std::size_t>(written));
    }
    if (call.closeInputFirst)
        close(pipeFds[1]);
    if (call.whileRunning)
        call.whileRunning(pid);
    if (!call.closeInputFirst)
        close(pipeFds[1]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    Outcome outcome;
    // A program ended by SIGKILL (9) gives status 137 and signal 9, one that exits with 3 gives 3
    // and 0.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (captureFds[0] >= 0) {
        char buffer[4096];
        for (ssize_t got; (got = read(captureFds[0], buffer, sizeof buffer)) > 0;)
            outcome.out.append(buffer, static_cast<std::size_t>(got));
        close(captureFds[0]);
    } else if (!call.outputFile) {
        outcome.out = ReadFile(outPath);
    }
    outcome.err = ReadFile(errPath);
    return outcome;
}

}  // namespace lexitally
