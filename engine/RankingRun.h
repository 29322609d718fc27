#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "Collator.h"
#include "RankingHooks.h"

namespace lexitally {

class FrequencyTable;
class ResultsTable;

// The results table of a run that counted `wordList`: captions in row 0, then
// one row per word, most frequent first, numbered by rank. A run that counted
// nothing leaves the header only.
void FillResultsTable(ResultsTable& table, const FrequencyTable& wordList);

// The "Rank!" command: counts the words of the input text, ranks them into
// the results table and captions the word count, through its hooks.
//
// While counting it lets pending messages be processed between words, so
// handlers run in the middle of a run: "Cancel" sets CancelRequested, a
// termination request or an emptied text ends the counting, an edit takes
// effect from the next word. Whatever was counted is then ranked.
class RankingRun {
public:
    explicit RankingRun(RankingHooks& hooks, const Collator& collator = Collator::UserDefault());

    // One run. Returns at once, touching nothing, while a run is under way.
    void Button5Click();

    // True while a run is under way (a nested request is refused then).
    bool Busy() const { return busy_; }

    // Set by "Cancel"; cleared when a run starts; read after messages are processed.
    bool CancelRequested = false;

    // How often messages are processed while counting: zero (the default)
    // after every word; otherwise after the first word and then whenever this
    // much time has passed since the last time. Handlers run only then, so the
    // result is the same as processing after every word, at a fraction of the
    // cost on a long text.
    void SetMessageInterval(std::chrono::nanoseconds interval) { interval_ = interval; }

private:
    RankingHooks& hooks_;
    const Collator& collator_;
    std::chrono::nanoseconds interval_{0};
    bool busy_ = false;
};

}  // namespace lexitally
