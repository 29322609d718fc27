#include "RankingRun.h"

#include <string>

#include "FrequencyTable.h"
#include "ResultsTable.h"
#include "WordExtraction.h"
#include "WordScanner.h"

namespace lexitally {

namespace {

using Clock = std::chrono::steady_clock;

// How many words pass between two looks at the clock when messages are
// processed by time; small enough to stay well under a millisecond.
constexpr std::uint64_t kClockCheckMask = 1023;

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

// Counting: every word of the text, read anew after messages were processed
// (only a handler can change it), until the first missing word, "Cancel" or a
// termination request. The word fetched when the counting is stopped is not
// counted.
void CountWordsInto(FrequencyTable& wordList, RankingHooks& hooks, const bool& cancelRequested,
                    std::chrono::nanoseconds interval)
{
    InputText input = hooks.ReadInputText();
    std::string_view text = input.text;
    std::uint64_t revision = input.revision;
    WordScanner scanner(text);
    std::uint64_t next = 1;        // the number of the word fetched next
    std::int64_t pendingSteps = 0; // progress not yet handed to the hook
    bool processEveryWord = interval.count() <= 0;
    bool firstWord = true;
    Clock::time_point lastProcessed{};

    for (;;) {
        const WordSpan span = scanner.Next();
        ++pendingSteps;
        const std::uint64_t number = next++;

        const bool process = processEveryWord || firstWord ||
                             ((number & kClockCheckMask) == 0 && Clock::now() - lastProcessed >= interval);
        if (!process) {
            if (span.empty())
                break;
            wordList.Record(std::string_view(text.data() + span.begin, span.end - span.begin), number,
                            text.data() + text.size());
            continue;
        }

        // Handlers may replace the text, so the word is kept aside first.
        const std::string word(text.substr(span.begin, span.end - span.begin));
        firstWord = false;
        hooks.AdvanceProgress(pendingSteps);
        pendingSteps = 0;
        hooks.ProcessPendingMessages();
        if (!processEveryWord)
            lastProcessed = Clock::now();
        if (hooks.TerminationRequested() || cancelRequested || word.empty())
            break;
        wordList.Record(word, number);

        input = hooks.ReadInputText();
        if (input.revision != revision) {
            // Edited meanwhile: word `next` of the new text follows.
            revision = input.revision;
            text = input.text;
            scanner = WordScanner(text, LocateWord(text, next).begin);
        } else if (input.text.data() != text.data()) {
            // The same text in another buffer: carry on at the same place.
            const std::size_t resume = span.end;
            text = input.text;
            scanner = WordScanner(text, resume);
        }
    }
    if (pendingSteps != 0)
        hooks.AdvanceProgress(pendingSteps);
}

// The results table: captions in row 0, then one row per word, most frequent
// first, numbered by rank. A run that counted nothing leaves the header only.
void FillTable(ResultsTable& table, const FrequencyTable& wordList)
{
    const std::vector<FrequencyTable::RankedWord> ranked = wordList.Ranked();
    table.SetRowCount(1);
    table.SetRow(0, "Word", "Frequency", "Rank");
    table.AppendRankedRows(ranked);
}

}  // namespace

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

        CountWordsInto(wordList, hooks_, CancelRequested, interval_);
        wordList.FinishCounting();
        {
            TableUpdate update(hooks_);
            FillTable(hooks_.Table(), wordList);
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
