#include "RankingRun.h"

#include <string>

#include "CountingLoop.h"
#include "FrequencyTable.h"
#include "ResultsTable.h"
#include "WordExtraction.h"

namespace lexitally {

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
    explicit TableUpdate(RankingHooks& hooks) : hooks_(hooks) { hooks_.TableUpdateBegins(); }
    ~TableUpdate() { hooks_.TableUpdateEnds(); }
    TableUpdate(const TableUpdate&) = delete;
    TableUpdate& operator=(const TableUpdate&) = delete;

private:
    RankingHooks& hooks_;
};

}  // namespace

void FillResultsTable(ResultsTable& table, const FrequencyTable& wordList)
{
    const std::vector<FrequencyTable::RankedWord> ranked = wordList.Ranked();
    table.SetRowCount(1);
    table.SetRow(0, "Word", "Frequency", "Rank");
    table.AppendRankedRows(ranked);
}

RankingRun::RankingRun(RankingHooks& hooks, const Collator& collator) : hooks_(hooks), collator_(collator) {}

void RankingRun::Button5Click()
{
    if (busy_)
        return;
    BusyFlag busy(busy_);

    CancelRequested = false;
    if (hooks_.ReadInputText().text.empty())
        return;

    {
        hooks_.SetProgressVisible(true);
        hooks_.SetCancelVisible(true);
        const InputText counted = hooks_.ReadInputText();
        const std::int64_t wordCount = CountWords(counted.text);
        hooks_.SetProgressMax(wordCount);
        // The frequency table: made once the length of the text is known, to
        // size it.
        FrequencyTable wordList(collator_, wordCount);

        CountingLoop counting(wordList, hooks_, CancelRequested, {interval_});
        counting.Run();
        wordList.FinishCounting();
        {
            TableUpdate update(hooks_);
            FillResultsTable(hooks_.Table(), wordList);
        }

        const InputText final = hooks_.ReadInputText();
        const std::int64_t finalCount = final.revision == counted.revision ? wordCount : CountWords(final.text);
        hooks_.SetWordCountCaption("words: " + std::to_string(finalCount));
    }

    hooks_.SetProgressVisible(false);
    hooks_.RepaintProgress();
    hooks_.SetCancelVisible(false);
}

}  // namespace lexitally
