#pragma once

#include <functional>
#include <memory>

#include <pthread.h>

namespace lexitally::detail {

// A thread with a small stack for the engine's own work. The default 8 MiB
// of address space per thread can be what another thread (Qt's painting,
// say) needs when memory is short; the engine's work needs little stack.
class WorkerThread {
public:
    // Null when no thread can be had (the system is short of memory or
    // threads); the caller then does the work itself.
    static std::unique_ptr<WorkerThread> Start(std::function<void()> work);
    // Waits for the work to end.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

private:
    explicit WorkerThread(std::function<void()> work) : work_(std::move(work)) {}

    std::function<void()> work_;
    pthread_t thread_{};
};

}  // namespace lexitally::detail
