/*
 * Runs a callable on a pthread with a 512 KiB stack: the starter hands the new thread a pointer to
 * the heap object that holds the callable, and the destructor joins, so that object outlives the
 * work.
 */
#include "detail/WorkerThread.h"

namespace lexitally::detail {

namespace {

constexpr std::size_t StackBytes = 512 * 1024;

}  // namespace

std::unique_ptr<WorkerThread> WorkerThread::Start(std::function<void()> work)
{
    std::unique_ptr<WorkerThread> worker(new WorkerThread(std::move(work)));
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return nullptr;
    pthread_attr_setstacksize(&attributes, StackBytes);
    // Captures nothing, so it converts to the plain function pointer pthread_create takes.
    const auto body = [](void* self) -> void* {
        static_cast<WorkerThread*>(self)->work_();
        return nullptr;
    };
    const int failed = pthread_create(&worker->thread_, &attributes, body, worker.get());
    pthread_attr_destroy(&attributes);
    if (failed != 0)
        return nullptr;
    return worker;
}

WorkerThread::~WorkerThread() { pthread_join(thread_, nullptr); }

}  // namespace lexitally::detail
