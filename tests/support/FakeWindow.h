#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "RankingHooks.h"
#include "ResultsTable.h"
#include "TableRows.h"

namespace lexitally::fakes {

// Stands in for the main window: a text box, a progress bar, a Cancel button,
// a label and the results table, with a log of what the run did to them.
// `onEvents` plays the user's actions: it runs each time the run lets
// events be processed, with the number of that call (1, 2, ...).
class FakeWindow : public RankingHooks {
public:
    std::string text;
    std::uint64_t revision = 1;
    bool progressVisible = false;
    std::int64_t progressMax = 100;
    std::int64_t progressPosition = 0;
    bool cancelVisible = false;
    bool stopRequested = false;
    std::string caption;
    ResultsTable table;
    int eventCalls = 0;
    int textReads = 0;
    std::vector<std::string> log;
    std::function<void(int)> onEvents;

    void SetText(std::string newText)
    {
        text = std::move(newText);
        ++revision;
    }

    InputText ReadText() override
    {
        ++textReads;
        return {text, revision};
    }
    // Shows what the window shows while a run counts.
    void RunStarted(std::int64_t wordsToCount) override
    {
        progressVisible = true;
        cancelVisible = true;
        progressMax = wordsToCount;
        progressPosition = std::min(progressPosition, wordsToCount);
        log.push_back("started " + std::to_string(wordsToCount));
    }
    void WordsCounted(std::int64_t words) override
    {
        progressPosition = std::min(progressPosition + words, progressMax);
    }
    void ProcessEvents() override
    {
        ++eventCalls;
        if (onEvents)
            onEvents(eventCalls);
    }
    bool StopRequested() override { return stopRequested; }
    void RunEnded(std::int64_t wordCount) override
    {
        caption = "words: " + std::to_string(wordCount);
        progressVisible = false;
        cancelVisible = false;
        log.push_back("ended " + std::to_string(wordCount));
    }
    ResultsTable& Table() override { return table; }

    // Data rows as "word count rank".
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (std::int64_t r = 1; r < table.RowCount(); ++r) {
            const checks::Row row = checks::RowOf(table, r);
            rows.push_back(row[0] + " " + row[1] + " " + row[2]);
        }
        return rows;
    }
};

}  // namespace lexitally::fakes
