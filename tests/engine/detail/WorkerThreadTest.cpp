// RunOnTwoThreads: both parts run, and a failure of either reaches the caller
// only once both have ended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "detail/WorkerThread.h"

namespace lexitally::detail {

namespace {

TEST(RunOnTwoThreads, RunsBothPartsAndRaisesEitherFailureAfterBoth)
{
    struct Case {
        const char* name;
        int failing;  // the part that throws, or -1
    };
    const Case cases[] = {
        {"no failure", -1},
        {"this thread's part fails", 0},
        {"the worker's part fails", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> ran{0};
        std::atomic<bool> slowPartDone{false};
        const auto work = [&](int part) {
            ++ran;
            if (part != c.failing) {
                // The part that does not fail takes its time: the failure must
                // still wait for it.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                slowPartDone = true;
                return;
            }
            throw std::runtime_error("part " + std::to_string(part));
        };
        if (c.failing < 0) {
            RunOnTwoThreads(work);
            EXPECT_TRUE(slowPartDone);
        } else if (c.failing == 0) {
            EXPECT_THROW(RunOnTwoThreads(work), std::runtime_error);
            EXPECT_TRUE(slowPartDone);  // the worker was waited for
        } else {
            try {
                RunOnTwoThreads(work);
                ADD_FAILURE() << "no failure raised";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "part 1");
            }
            EXPECT_TRUE(slowPartDone);
        }
        EXPECT_EQ(ran, 2);
    }
}

}  // namespace
}  // namespace lexitally::detail
