#pragma once

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// Cases that need another user, or a process of their own: run in a forked
// child, as `setpriv` would run a program.
namespace lexitally::testfiles {

// Runs `body` in a forked child and returns what it returned, or why it did
// not. The child never returns into the test framework.
inline std::string InChild(const std::function<std::string()>& body)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "pipe failed";
    const pid_t pid = fork();
    if (pid < 0)
        return "fork failed";
    if (pid == 0) {
        alarm(30);  // a child that hangs fails the test instead of stalling it
        close(pipeFds[0]);
        std::string result;
        try {
            result = body();
        } catch (const std::exception& e) {
            result = std::string("child failed: ") + e.what();
        }
        const char* data = result.data();
        std::size_t left = result.size();
        while (left > 0) {
            const ssize_t n = write(pipeFds[1], data, left);
            if (n <= 0)
                break;
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    std::string result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child died: " + result;
    return result;
}

// What `setpriv --reuid=UID --regid=GID --groups=GROUPS` does (no GROUPS:
// `--clear-groups`); an empty string when done, else why not.
inline std::string BecomeUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups = {})
{
    if (setgroups(groups.size(), groups.data()) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0)
        return "cannot become user " + std::to_string(uid) + ": " + std::strerror(errno);
    return {};
}

}  // namespace lexitally::testfiles
