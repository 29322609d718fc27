#include "detail/CountingLoop.h"

#include "detail/WordExtraction.h"

namespace lexitally::detail {

namespace {

// How many words pass between two looks at the clock when events are
// processed by time; small enough to stay well under a millisecond.
constexpr std::uint64_t ClockCheckMask = 1023;

}  // namespace

CountingLoop::CountingLoop(FrequencyTable& counts, RankingHooks& hooks, const bool& cancelRequested,
                           const Settings& settings)
    : counts_(counts),
      hooks_(hooks),
      cancelRequested_(cancelRequested),
      settings_(settings),
      scanner_(std::string_view())
{}

void CountingLoop::Run()
{
    const InputText input = hooks_.ReadText();
    text_ = input.text;
    revision_ = input.revision;
    scanner_ = WordScanner(text_);

    for (;;) {
        // The words that need nothing but counting, with the loop's state in
        // locals: the table's stores could otherwise alias the members, which
        // would then be reloaded for every word.
        WordScanner scanner = scanner_;
        const std::string_view text = text_;
        const bool everyWord = settings_.eventInterval.count() <= 0 || firstWord_;
        const Clock::time_point due = lastProcessed_ + settings_.eventInterval;
        std::uint64_t number = next_;
        std::int64_t steps = pendingSteps_;
        WordSpan span;
        bool eventsDue = everyWord;
        for (;; ++number) {
            span = scanner.Next();
            ++steps;
            if (eventsDue)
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

        // Without events due, the loop ended at the end of the text.
        if (!eventsDue || LetEventsRun(span, number) == Outcome::Stop)
            break;
    }
    if (pendingSteps_ != 0)
        hooks_.WordsCounted(pendingSteps_);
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
    hooks_.ProcessEvents();
    lastProcessed_ = Clock::now();
    if (hooks_.StopRequested() || cancelRequested_ || span.empty()) {
        if (!span.empty())
            counts_.UndoLastRecord();
        return Outcome::Stop;
    }

    const InputText input = hooks_.ReadText();
    if (input.revision != revision_) {
        // Edited meanwhile: word `next_` of the new text follows.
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
    return Outcome::Go;
}

}  // namespace lexitally::detail
