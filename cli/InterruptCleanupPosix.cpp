#include "InterruptCleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace lexitally::cli {
namespace {

// Every signal whose default action ends the process, but those that report
// a fault of the program itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP,
// SIGSYS): for those a core dump or a sanitizer's report matters more, and
// the memory the handler reads may be what went wrong. The real-time
// signals, which end the process too, are added where they are caught.
constexpr int Interruptions[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGABRT,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
    SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT,
};

// Filled before the handler may need it: a handler may only use what is
// already there and async-signal-safe calls.
char pendingName[NAME_MAX + 1];
volatile sig_atomic_t pendingFolder = -1;  // -1: nothing to remove

extern "C" void RemoveAndEnd(int signalNumber)
{
    const int folder = pendingFolder;
    if (folder >= 0)
        unlinkat(folder, pendingName, 0);
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);
}

}  // namespace

void CatchInterruptions()
{
    std::vector<int> interruptions(std::begin(Interruptions), std::end(Interruptions));
    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime)
        interruptions.push_back(realTime);
    struct sigaction action = {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int other : interruptions)
        sigaddset(&action.sa_mask, other);  // one clean-up at a time
    for (const int interruption : interruptions) {
        struct sigaction current = {};
        if (sigaction(interruption, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaction(interruption, &action, nullptr);
    }
}

void RemoveOnInterruption(int folder, const std::string& name)
{
    if (name.empty() || name.size() >= sizeof pendingName) {
        pendingFolder = -1;
        return;
    }
    pendingFolder = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    name.copy(pendingName, name.size());
    pendingName[name.size()] = '\0';
    // The whole name before the folder that makes the handler use it.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pendingFolder = folder;
}

}  // namespace lexitally::cli
