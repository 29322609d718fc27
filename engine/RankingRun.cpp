/*
 * Runs one ranking from input text to finished table. Run takes the text and its word count from
 * the hooks, lets CountingLoop fill a FrequencyTable, then has FillResultsTable rank, filter and
 * write the rows. Two scope guards bracket this: one marks the run busy, the other tells the hooks
 * before and after the table changes.
 */
#include "RankingRun.h"

#include <algorithm>
#include <string_view>

#include "ResultsTable.h"
#include "StopWords.h"
#include "detail/CountingLoop.h"
#include "detail/FrequencyTable.h"
#include "detail/RankingOrder.h"
#include "detail/WordExtraction.h"

namespace lexitally {

using detail::CountingLoop;
using detail::CountWords;
using detail::FrequencyTable;
using detail::RankWords;

namespace {

class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};

class TableUpdate {
public:
    explicit TableUpdate(RankingHooks& hooks) : hooks_(hooks) { hooks_.ResultsWillChange(); }
    ~TableUpdate() { hooks_.ResultsChanged(); }
    TableUpdate(const TableUpdate&) = delete;
    TableUpdate& operator=(const TableUpdate&) = delete;

private:
    RankingHooks& hooks_;
};

}  // namespace

void FillResultsTable(ResultsTable& table, const FrequencyTable& counts, const Collator& collator,
                      const ResultsSelection& selection)
{
    std::vector<FrequencyTable::RankedWord> ranked = RankWords(counts, collator);
    // Most frequent first, so the rare ones are the tail.
    ranked.erase(
        std::ranges::partition_point(
            ranked, [&](const FrequencyTable::RankedWord& entry) { return entry.count >= selection.minCount; }),
        ranked.end());
    if (selection.stopWords != nullptr && !selection.stopWords->Empty()) {
        const StopWords& stopWords = *selection.stopWords;
        std::erase_if(ranked, [&](const FrequencyTable::RankedWord& entry) {
            if (!selection.phrases)
                return stopWords.Contains(entry.word);
            // For "of the", from 0 finds the space at 2 and tests "of"; from 3 finds none, so
            // substr clamps to the end and tests "the", and npos ends the loop.
            for (std::size_t from = 0, space = 0; space != std::string_view::npos; from = space + 1) {
                space = entry.word.find(' ', from);
                if (stopWords.Contains(entry.word.substr(from, space - from)))
                    return true;
            }
            return false;
        });
    }
    // Cut after the filters, so `top` counts surviving words only; a negative `top` converts to a
    // huge value and cuts nothing.
    if (static_cast<std::uint64_t>(selection.top) < ranked.size())
        ranked.resize(static_cast<std::size_t>(selection.top));
    // Leaves one row, so the first appended row is number 1, which is also its rank.
    WriteCaptions(table);
    table.AppendRankedRows(ranked);
}

void WriteCaptions(ResultsTable& table)
{
    table.SetRowCount(1);
    table.SetRow(0, "Word", "Frequency", "Rank");
}

RankingRun::RankingRun(RankingHooks& hooks, const Collator& collator) : hooks_(hooks), collator_(collator) {}

void RankingRun::Run()
{
    if (busy_)
        return;
    BusyFlag busy(busy_);

    // Cleared only past the busy check: a refused nested call must not erase a cancel meant for
    // the current run.
    cancelRequested_ = false;
    if (hooks_.ReadText().text.empty())
        return;

    const InputText counted = hooks_.ReadText();
    const std::int64_t wordCount = CountWords(counted.text);
    hooks_.RunStarted(wordCount);
    // The frequency table: made once the length of the text is known, to size it.
    FrequencyTable counts(wordCount);

    CountingLoop counting(counts, hooks_, cancelRequested_, {interval_});
    counting.Run();
    counts.FinishCounting();
    {
        // The inner scope makes ResultsChanged fire before RunEnded, and even when filling throws.
        TableUpdate update(hooks_);
        FillResultsTable(hooks_.Table(), counts, collator_);
    }

    const InputText final = hooks_.ReadText();
    // Handlers may have edited the text during counting; only a changed revision costs a recount.
    hooks_.RunEnded(final.revision == counted.revision ? wordCount : CountWords(final.text));
}

}  // namespace lexitally
