// peak_memory FILE PROGRAM [ARG...]: runs PROGRAM and writes its peak resident
// memory in KiB to FILE; exits as PROGRAM did (128 + the signal if killed).
//
// Why: a process started by a big one (a test holding a 100 MB text, say)
// shares its memory until it starts its program, and the kernel's high-water
// mark keeps that figure. Started from this small program, PROGRAM's peak is
// its own.
#include <fstream>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0)
        return 127;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 127;
    std::ofstream(argv[1]) << usage.ru_maxrss << '\n';
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
