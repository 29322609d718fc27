/*
 * Runs a word count on a worker thread that its owner can pause, resume on moved text, or stop.
 * The owner sets command_ and the thread answers through state_, both under mutex_, with changed_
 * waking whichever side waits. Count checks attention_ between batches of words and enters
 * WaitWhilePaused only when it is set. The results are to be read once the state is Counted, which
 * a failure also sets.
 */
#include "PartCounter.h"


#include "WordScanner.h"

namespace lexitally {

namespace {

// Words counted between two looks at the command: a pause waits for at most
// this many words, a few microseconds.
constexpr int WordsBetweenLooks = 256;

}  // namespace

std::unique_ptr<PartCounter> PartCounter::Start(std::string_view text, std::size_t from, const Collator& collator,
                                                std::int64_t expectedWords)
{
    std::unique_ptr<PartCounter> counter(new PartCounter(text, from, collator, expectedWords));
    // Started only after construction, so the thread finds every member ready. The raw pointer
    // holds because the destructor waits for the thread.
    counter->thread_ = WorkerThread::Start([self = counter.get()] { self->Count(); });
    if (!counter->thread_)
        return nullptr;
    return counter;
}

PartCounter::PartCounter(std::string_view text, std::size_t from, const Collator& collator,
                         std::int64_t expectedWords)
    : text_(text), from_(from), table_(collator, expectedWords)
{
}

PartCounter::~PartCounter()
{
    {
        std::lock_guard lock(mutex_);
        command_ = Command::Stop;
        // Without this the thread would not look at the command before it ran out of words.
        attention_ = true;
    }
    changed_.notify_all();
    thread_.reset();  // waits for it
}

void PartCounter::Count()
{
    try {
        std::string_view text;
        {
            std::lock_guard lock(mutex_);
            text = text_;
        }
        WordScanner scanner(text, from_);
        std::size_t resume = from_;
        std::uint64_t words = 0;  // a local: the table's stores could alias a member
        for (;;) {
            for (int i = 0; i < WordsBetweenLooks; ++i) {
                const WordSpan span = scanner.Next();
                if (span.empty()) {
                    std::lock_guard lock(mutex_);
                    words_ = words;
                    state_ = State::Counted;
                    changed_.notify_all();
                    return;
                }
                // The increment comes first, so the first word has sequence 1 and words ends as
                // the number of words recorded.
                table_.Record(WordIn(text, span), ++words, text.data() + text.size());
                resume = span.end;
            }
            // Relaxed order is enough, since the command and the text are then read under the
            // mutex.
            if (attention_.load(std::memory_order_relaxed)) {
                const char* const before = text.data();
                if (!WaitWhilePaused(text))
                    return;
                // The scanner refers to the old address. A new one starts at the end of the last
                // recorded word, so no word is counted twice or skipped.
                if (text.data() != before)
                    scanner = WordScanner(text, resume);
            }
        }
    } catch (...) {
        // An exception must not leave the thread. Counted is set here too, so that waiters wake
        // up; Failed() then tells the difference.
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        state_ = State::Counted;
        changed_.notify_all();
    }
}

bool PartCounter::WaitWhilePaused(std::string_view& text)
{
    std::unique_lock lock(mutex_);
    if (command_ == Command::Pause) {
        state_ = State::Paused;
        changed_.notify_all();
        // Stop ends this wait as well as Count, so a paused counter can be destroyed.
        changed_.wait(lock, [&] { return command_ != Command::Pause; });
        state_ = State::Counting;
    }
    // Taken under the lock even if no pause was seen, because Resume may already have replaced the
    // text.
    text = text_;
    return command_ != Command::Stop;
}

void PartCounter::Pause()
{
    std::unique_lock lock(mutex_);
    command_ = Command::Pause;
    attention_ = true;
    // Counted also ends the wait; otherwise pausing a thread that has finished would block
    // forever.
    changed_.wait(lock, [&] { return state_ != State::Counting; });
}

void PartCounter::Resume(std::string_view text)
{
    {
        std::lock_guard lock(mutex_);
        text_ = text;
        command_ = Command::Count;
        attention_ = false;
    }
    changed_.notify_all();
}

bool PartCounter::WaitUntilCounted(Clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [&] { return state_ == State::Counted; });
}

}  // namespace lexitally
