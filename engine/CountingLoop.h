#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "Collator.h"
#include "FrequencyTable.h"
#include "PartCounter.h"
#include "RankingHooks.h"
#include "WordScanner.h"

namespace lexitally {

// The counting of a ranking run: every word of the text, read anew after
// events were processed (only a handler can change it), until the first
// missing word, "Cancel" or a termination request. The word fetched when the
// counting is stopped is not counted.
//
// A long text is counted in two parts at once when events are processed by
// time: its last part on another thread (see PartCounter), the rest here. The
// result is the same as counting word by word, since handlers run only here
// and the other thread's counts are taken only for the text it counted.
class CountingLoop {
public:
    struct Settings {
        // Zero: events are processed after every word. Otherwise after the
        // first word and then whenever this much time has passed.
        std::chrono::nanoseconds eventInterval{0};
        // Texts of at least this many bytes are counted in two parts at once.
        std::size_t splitFrom = SIZE_MAX;
    };

    CountingLoop(FrequencyTable& counts, RankingHooks& hooks, const bool& cancelRequested,
                 const Collator& collator, const Settings& settings);

    // `expectedWords`, the words of the text, sizes the other thread's table.
    void Run(std::int64_t expectedWords);

    // Whether the counts of another thread were taken: the text was counted
    // in two parts.
    bool CountedInTwoParts() const { return countedInTwoParts_; }

private:
    using Clock = std::chrono::steady_clock;

    enum class Outcome { Go, Stop };

    // Lets events be processed with word `number`, `span` of the text,
    // just fetched. The word is counted unless the counting stops.
    Outcome LetEventsRun(WordSpan span, std::uint64_t number);
    // At the first word of the last part: waits for the other thread,
    // processing events as time passes, and takes over its counts. Go: the
    // word is counted (by the other thread or, when the text changed, here)
    // and counting goes on here; Stop: the counting is over.
    Outcome JoinLastPart(WordSpan span, std::uint64_t number);
    void StartLastPart(std::int64_t expectedWords);
    void DropLastPart();
    bool TimeForEvents(std::uint64_t number) const;

    FrequencyTable& counts_;
    RankingHooks& hooks_;
    const bool& cancelRequested_;
    const Collator& collator_;
    Settings settings_;

    std::string_view text_;
    std::uint64_t revision_ = 0;
    WordScanner scanner_;
    std::uint64_t next_ = 1;         // the number of the word fetched next
    std::int64_t pendingSteps_ = 0;  // progress not yet handed to the hooks
    bool firstWord_ = true;
    Clock::time_point lastProcessed_{};

    std::unique_ptr<PartCounter> lastPart_;
    std::size_t lastPartFrom_ = SIZE_MAX;  // where its first word starts
    bool countedInTwoParts_ = false;
};

}  // namespace lexitally
