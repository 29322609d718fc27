#pragma once

// The "Rank!" command written down step by step, the slow way, through the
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
#include "TStringList.h"

namespace lexitally::reference {

class SlowRankingRun {
public:
    SlowRankingRun(RankingHooks& hooks, const Collator& collator) : hooks_(hooks), collator_(collator) {}

    bool CancelRequested = false;
    bool Busy() const { return busy_; }

    void Button5Click()
    {
        if (busy_)
            return;
        busy_ = true;
        Run();
        busy_ = false;
    }

private:
    std::string Text() { return std::string(hooks_.ReadInputText().text); }

    void Run()
    {
        CancelRequested = false;
        if (Text().empty())
            return;
        TStringList wordList(collator_);
        hooks_.SetProgressVisible(true);
        hooks_.SetCancelVisible(true);
        hooks_.SetProgressMax(SlowCountWords(Text()));

        for (std::uint64_t i = 1;;) {
            const std::string word = SlowGetWordAt(Text(), i);
            hooks_.AdvanceProgress(1);
            ++i;
            hooks_.ProcessPendingMessages();
            if (hooks_.TerminationRequested() || CancelRequested)
                break;
            // The empty word ends the counting and changes nothing. It is not
            // even looked up: a word made only of characters that the
            // collation ignores (NUL, most control bytes) compares equal to it.
            if (word.empty())
                break;
            const std::string value = wordList.ValueOf(word);
            if (!value.empty())
                wordList.SetValueOf(word, std::to_string(SlowStrToInt(value) + 1));
            else
                wordList.Append(word + "=1");
        }

        wordList.SetSortedMode(true);
        const std::int32_t n = wordList.ItemCount();
        {
            hooks_.TableUpdateBegins();
            ResultsTable& table = hooks_.Table();
            table.EmptyAll();
            table.SetCell(0, 0, "Word");
            table.SetCell(1, 0, "Frequency");
            table.SetCell(2, 0, "Rank");
            for (std::int32_t k = 0; k < n; ++k) {
                table.SetRowCount(k + 2);
                table.SetCell(0, k + 1, wordList.NameAt(k));
                table.SetCell(1, k + 1, wordList.ValueAt(k));
            }
            if (n == 0)
                table.SetRowCount(1);
            SlowSortGridByColumn(table, 1);
            for (std::int32_t k = 0; k < n; ++k)
                table.SetCell(2, k + 1, std::to_string(n - k));
            SlowSortGridByColumn(table, 2);
            hooks_.TableUpdateEnds();
        }
        hooks_.SetWordCountCaption("words: " + std::to_string(SlowCountWords(Text())));
        wordList.SetSortedMode(false);
        wordList.RemoveAll();
        hooks_.SetProgressVisible(false);
        hooks_.RepaintProgress();
        hooks_.SetCancelVisible(false);
    }

    RankingHooks& hooks_;
    const Collator& collator_;
    bool busy_ = false;
};

}  // namespace lexitally::reference
