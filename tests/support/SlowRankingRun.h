#pragma once

// The ranking run written down step by step, the slow way, through the
// same hooks as the engine's run: the text read anew for every word, each
// word fetched by number from the first byte on, looked up by scanning a
// string list, the list sorted, the rows ordered by two exchange sorts
// through their row texts. Every word is counted (no 16-bit word number),
// and a run that counts no word leaves the header row alone. The reference
// that the fast ranking is checked against.

#include <cstdint>
#include <string>

#include "Collator.h"
#include "RankingHooks.h"
#include "ResultsTable.h"
#include "SlowRowSort.h"
#include "SlowWordExtraction.h"
#include "StringList.h"
#include "TableRows.h"

namespace lexitally::reference {

class SlowRankingRun {
public:
    SlowRankingRun(RankingHooks& hooks, const Collator& collator) : hooks_(hooks), collator_(collator) {}

    void RequestCancel() { cancelRequested_ = true; }
    bool Busy() const { return busy_; }

    void Run()
    {
        if (busy_)
            return;
        busy_ = true;
        RunUnguarded();
        busy_ = false;
    }

private:
    std::string Text() { return std::string(hooks_.ReadText().text); }

    void RunUnguarded()
    {
        cancelRequested_ = false;
        if (Text().empty())
            return;
        StringList counts(collator_);
        hooks_.RunStarted(SlowCountWords(Text()));

        for (std::uint64_t i = 1;;) {
            const std::string word = SlowWordAt(Text(), i);
            hooks_.WordsCounted(1);
            ++i;
            hooks_.ProcessEvents();
            if (hooks_.StopRequested() || cancelRequested_)
                break;
            // The empty word ends the counting and changes nothing. It is not
            // even looked up: a word made only of characters that the
            // collation ignores (NUL, most control bytes) compares equal to it.
            if (word.empty())
                break;
            const std::string value = counts.ValueOf(word);
            if (!value.empty())
                counts.SetValueOf(word, std::to_string(SlowParseCount(value) + 1));
            else
                counts.Append(word + "=1");
        }

        counts.SetSortedMode(true);
        const std::int32_t n = counts.ItemCount();
        {
            hooks_.ResultsWillChange();
            ResultsTable& table = hooks_.Table();
            table.EmptyAll();
            checks::SetCellOf(table, 0, 0, "Word");
            checks::SetCellOf(table, 1, 0, "Frequency");
            checks::SetCellOf(table, 2, 0, "Rank");
            for (std::int32_t k = 0; k < n; ++k) {
                table.SetRowCount(k + 2);
                checks::SetCellOf(table, 0, k + 1, counts.NameAt(k));
                checks::SetCellOf(table, 1, k + 1, counts.ValueAt(k));
            }
            if (n == 0)
                table.SetRowCount(1);
            SlowSortTableByColumn(table, 1);
            for (std::int32_t k = 0; k < n; ++k)
                checks::SetCellOf(table, 2, k + 1, std::to_string(n - k));
            SlowSortTableByColumn(table, 2);
            hooks_.ResultsChanged();
        }
        counts.SetSortedMode(false);
        counts.RemoveAll();
        hooks_.RunEnded(SlowCountWords(Text()));
    }

    RankingHooks& hooks_;
    const Collator& collator_;
    bool cancelRequested_ = false;
    bool busy_ = false;
};

}  // namespace lexitally::reference
