// RunInTwo: both parts run, together or one after the other, and a failure of
// either reaches the caller only once both have ended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "WorkerThread.h"

namespace lexitally {
namespace {

TEST(RunInTwo, RunsBothPartsAndRaisesEitherFailureAfterBoth)
{
    struct Case {
        const char* name;
        int failing;  // the part that throws, or -1
        bool together;
    };
    const Case cases[] = {
        {"no failure, together", -1, true},     {"no failure, one after the other", -1, false},
        {"this thread's part fails", 0, true},  {"the worker's part fails", 1, true},
        {"second part fails, alone", 1, false},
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
            RunInTwo(work, c.together);
            EXPECT_TRUE(slowPartDone);
        } else if (c.failing == 0) {
            EXPECT_THROW(RunInTwo(work, c.together), std::runtime_error);
            EXPECT_TRUE(slowPartDone);  // the worker was waited for
        } else {
            try {
                RunInTwo(work, c.together);
                ADD_FAILURE() << "no failure raised";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "part 1");
            }
            EXPECT_TRUE(slowPartDone);
        }
        EXPECT_EQ(ran, c.failing == 0 && !c.together ? 1 : 2);
    }
}

}  // namespace
}  // namespace lexitally
