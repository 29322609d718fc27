#include "CountingLoop.h"

#include <thread>

#include "WordExtraction.h"

namespace lexitally {

namespace {

// How many words pass between two looks at the clock when events are
// processed by time; small enough to stay well under a millisecond.
constexpr std::uint64_t ClockCheckMask = 1023;

// The start of the first word that begins at or after `pos`, past the word
// `pos` may be in the middle of; npos when there is none.
std::size_t WordStartAfter(std::string_view text, std::size_t pos)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    while (pos < text.size() && !WordDelimiters[bytes[pos]])
        ++pos;
    while (pos < text.size() && WordDelimiters[bytes[pos]])
        ++pos;
    return pos < text.size() ? pos : std::string_view::npos;
}

}  // namespace

CountingLoop::CountingLoop(FrequencyTable& counts, RankingHooks& hooks, const bool& cancelRequested,
                           const Collator& collator, const Settings& settings)
    : counts_(counts),
      hooks_(hooks),
      cancelRequested_(cancelRequested),
      collator_(collator),
      settings_(settings),
      scanner_(std::string_view())
{
}

void CountingLoop::Run(std::int64_t expectedWords)
{
    const InputText input = hooks_.ReadText();
    text_ = input.text;
    revision_ = input.revision;
    scanner_ = WordScanner(text_);
    StartLastPart(expectedWords);

    for (;;) {
        // The words that need nothing but counting, with the loop's state in
        // locals: the table's stores could otherwise alias the members, which
        // would then be reloaded for every word.
        WordScanner scanner = scanner_;
        const std::string_view text = text_;
        const std::size_t lastPartFrom = lastPartFrom_;
        const bool everyWord = settings_.eventInterval.count() <= 0 || firstWord_;
        const Clock::time_point due = lastProcessed_ + settings_.eventInterval;
        std::uint64_t number = next_;
        std::int64_t steps = pendingSteps_;
        WordSpan span;
        bool eventsDue = everyWord;
        for (;; ++number) {
            span = scanner.Next();
            ++steps;
            if (span.begin >= lastPartFrom || eventsDue)
                break;
            if ((number & ClockCheckMask) == 0 && Clock::now() >= due) {
                eventsDue = true;
                break;
            }
            if (span.empty())
                break;
            counts_.Record(WordIn(text, span), number, text.data() + text.size());
        }
        scanner_ = scanner;
        next_ = number + 1;
        pendingSteps_ = steps;

        Outcome outcome;
        if (span.begin >= lastPartFrom)
            outcome = JoinLastPart(span, number);
        else if (eventsDue)
            outcome = LetEventsRun(span, number);
        else
            outcome = Outcome::Stop;  // the end of the text, with no events due
        if (outcome == Outcome::Stop)
            break;
    }
    DropLastPart();
    if (pendingSteps_ != 0)
        hooks_.WordsCounted(pendingSteps_);
}

bool CountingLoop::TimeForEvents(std::uint64_t number) const
{
    return settings_.eventInterval.count() <= 0 || firstWord_ ||
           ((number & ClockCheckMask) == 0 && Clock::now() - lastProcessed_ >= settings_.eventInterval);
}

CountingLoop::Outcome CountingLoop::LetEventsRun(WordSpan span, std::uint64_t number)
{
    firstWord_ = false;
    hooks_.WordsCounted(pendingSteps_);
    pendingSteps_ = 0;
    // Counted now, while it is at hand (handlers may replace the text), and
    // taken back if the counting stops.
    if (!span.empty())
        counts_.RecordUndoable(WordIn(text_, span), number);
    if (lastPart_)
        lastPart_->Pause();
    hooks_.ProcessEvents();
    lastProcessed_ = Clock::now();
    if (hooks_.StopRequested() || cancelRequested_ || span.empty()) {
        if (!span.empty())
            counts_.UndoLastRecord();
        return Outcome::Stop;
    }

    const InputText input = hooks_.ReadText();
    if (input.revision != revision_) {
        // Edited meanwhile: word `next_` of the new text follows, and what the
        // other thread counted is of no use.
        DropLastPart();
        revision_ = input.revision;
        text_ = input.text;
        scanner_ = WordScanner(text_, LocateWord(text_, next_).begin);
        return Outcome::Go;
    }
    if (input.text.data() != text_.data()) {
        // The same text in another buffer: carry on at the same place.
        text_ = input.text;
        scanner_ = WordScanner(text_, span.end);
    }
    if (lastPart_)
        lastPart_->Resume(text_);
    return Outcome::Go;
}

CountingLoop::Outcome CountingLoop::JoinLastPart(WordSpan span, std::uint64_t number)
{
    for (;;) {
        const Clock::time_point deadline =
            firstWord_ ? Clock::now() : lastProcessed_ + settings_.eventInterval;
        if (lastPart_->WaitUntilCounted(deadline))
            break;
        if (LetEventsRun(span, number) == Outcome::Stop)
            return Outcome::Stop;
        if (!lastPart_)
            return Outcome::Go;  // the text changed: this word is counted here, and the rest
        counts_.UndoLastRecord();  // the other thread counts it
    }
    if (lastPart_->Failed()) {
        // Counted here instead, as if there were no other thread.
        DropLastPart();
        if (!TimeForEvents(number)) {
            counts_.Record(WordIn(text_, span), number);
            return Outcome::Go;
        }
        return LetEventsRun(span, number);
    }
    counts_.Absorb(lastPart_->Table(), number - 1);
    countedInTwoParts_ = true;
    // Its words after the first, and the fetch that finds no more.
    pendingSteps_ += static_cast<std::int64_t>(lastPart_->Words());
    DropLastPart();
    return Outcome::Stop;
}

void CountingLoop::StartLastPart(std::int64_t expectedWords)
{
    if (settings_.eventInterval.count() <= 0 || text_.size() < settings_.splitFrom ||
        std::thread::hardware_concurrency() < 2)
        return;
    const std::size_t from = WordStartAfter(text_, text_.size() / 2);
    if (from == std::string_view::npos)
        return;
    lastPart_ = PartCounter::Start(text_, from, collator_, expectedWords / 2);
    if (lastPart_)
        lastPartFrom_ = from;
}

void CountingLoop::DropLastPart()
{
    lastPart_.reset();
    lastPartFrom_ = SIZE_MAX;
}

}  // namespace lexitally
