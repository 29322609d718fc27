#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "RankingHooks.h"
#include "detail/FrequencyTable.h"
#include "detail/WordScanner.h"

namespace lexitally::detail {

// The counting of a ranking run: every word of the text, read anew after
// events were processed (only a handler can change it), until the first
// missing word, "Cancel" or a termination request. The word fetched when the
// counting is stopped is not counted.
class CountingLoop {
public:
    struct Settings {
        // Zero: events are processed after every word. Otherwise after the
        // first word and then whenever this much time has passed.
        std::chrono::nanoseconds eventInterval{0};
    };

    CountingLoop(FrequencyTable& counts, RankingHooks& hooks, const bool& cancelRequested, const Settings& settings);

    void Run();

private:
    using Clock = std::chrono::steady_clock;

    enum class Outcome { Go, Stop };

    // Lets events be processed with word `number`, `span` of the text,
    // just fetched. The word is counted unless the counting stops.
    Outcome LetEventsRun(WordSpan span, std::uint64_t number);

    FrequencyTable& counts_;
    RankingHooks& hooks_;
    const bool& cancelRequested_;
    Settings settings_;

    std::string_view text_;
    std::uint64_t revision_ = 0;
    WordScanner scanner_;
    std::uint64_t next_ = 1;         // the number of the word fetched next
    std::int64_t pendingSteps_ = 0;  // progress not yet handed to the hooks
    bool firstWord_ = true;
    Clock::time_point lastProcessed_{};
};

}  // namespace lexitally::detail
