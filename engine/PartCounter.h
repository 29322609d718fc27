#pragma once

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>

#include "Collator.h"
#include "FrequencyTable.h"
#include "WorkerThread.h"

namespace lexitally {

// Counts the words of the last part of a text on a thread of its own, into a
// frequency table of its own, while the run counts the part before it: a long
// text then takes about half the time on two cores.
//
// The text belongs to the window, which may replace it while events are
// processed; so the thread reads it only between Resume() and Pause(), and
// its counts are used only if the text is the same when the run gets there.
// Its sequence numbers start at 1 with the first word of its part.
class PartCounter {
public:
    using Clock = std::chrono::steady_clock;

    // Starts counting the words of `text` from byte `from`, which starts a
    // word. Null when no thread can be had; the caller then counts it all.
    static std::unique_ptr<PartCounter> Start(std::string_view text, std::size_t from, const Collator& collator,
                                              std::int64_t expectedWords);
    // Stops the thread, finished or not.
    ~PartCounter();
    PartCounter(const PartCounter&) = delete;
    PartCounter& operator=(const PartCounter&) = delete;

    // Returns once the thread no longer reads the text.
    void Pause();
    // Lets it go on, in `text`: the same bytes, perhaps at another address.
    void Resume(std::string_view text);
    // Waits until the part is counted or `deadline` passes; true when counted.
    bool WaitUntilCounted(Clock::time_point deadline);

    // Once counted: the counts, or whether counting failed (out of memory, say).
    bool Failed() const { return failure_ != nullptr; }
    FrequencyTable& Table() { return table_; }
    std::uint64_t Words() const { return words_; }

private:
    PartCounter(std::string_view text, std::size_t from, const Collator& collator, std::int64_t expectedWords);
    void Count();
    // Waits while paused; false when the thread is to stop.
    bool WaitWhilePaused(std::string_view& text);

    enum class Command { Count, Pause, Stop };
    enum class State { Counting, Paused, Counted };

    std::mutex mutex_;
    std::condition_variable changed_;
    Command command_ = Command::Count;
    State state_ = State::Counting;
    // Read without the lock between words: a stale value only delays a pause
    // by a few words.
    std::atomic<bool> attention_{false};
    std::string_view text_;
    std::size_t from_;
    FrequencyTable table_;
    std::uint64_t words_ = 0;
    std::exception_ptr failure_;
    std::unique_ptr<WorkerThread> thread_;  // last: it goes first, while the rest is still there
};

}  // namespace lexitally
