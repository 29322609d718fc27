#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Collator.h"
#include "RankingHooks.h"
#include "ResultsSelection.h"
#include "detail/FrequencyTable.h"

namespace lexitally {

class ResultsTable;

// The results table of a run that counted `counts`: captions in row 0, then
// one row per word, most frequent first, numbered by rank. A run that counted
// nothing leaves the header only. `selection` leaves words out.
void FillResultsTable(ResultsTable& table, const detail::FrequencyTable& counts, const Collator& collator,
                      const ResultsSelection& selection = {});
// Makes `table` the captions in row 0 alone, for the ranked rows to follow.
void WriteCaptions(ResultsTable& table);

// One ranking of the input text: counts its words, ranks them into the results
// table and reports the word count, through its hooks.
//
// While counting it lets pending events be processed between words, so
// handlers run in the middle of a run: RequestCancel, a stop request or an
// emptied text ends the counting, an edit takes effect from the next word.
// Whatever was counted is then ranked.
class RankingRun {
public:
    explicit RankingRun(RankingHooks& hooks, const Collator& collator = Collator::UserDefault());

    // One run. Returns at once, touching nothing, while a run is under way.
    void Run();

    // True while a run is under way (a nested request is refused then).
    bool Busy() const { return busy_; }

    // Ends the counting of the run under way once its events are processed;
    // forgotten when the next run starts.
    void RequestCancel() { cancelRequested_ = true; }

    // How often events are processed while counting: zero (the default)
    // after every word; otherwise after the first word and then whenever this
    // much time has passed since the last time. Handlers run only then, so the
    // result is the same as processing after every word, at a fraction of the
    // cost on a long text.
    void SetEventInterval(std::chrono::nanoseconds interval) { interval_ = interval; }

private:
    RankingHooks& hooks_;
    const Collator& collator_;
    std::chrono::nanoseconds interval_{0};
    bool cancelRequested_ = false;
    bool busy_ = false;
};

}  // namespace lexitally
