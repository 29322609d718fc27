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
// `onMessages` plays the user's actions: it runs each time the run lets
// messages be processed, with the number of that call (1, 2, ...).
class FakeWindow : public RankingHooks {
public:
    std::string text;
    std::uint64_t revision = 1;
    bool progressVisible = false;
    std::int64_t progressMax = 100;
    std::int64_t progressPosition = 0;
    bool cancelVisible = false;
    bool terminationRequested = false;
    std::string caption;
    ResultsTable table;
    int messageCalls = 0;
    int textReads = 0;
    std::vector<std::string> log;
    std::function<void(int)> onMessages;

    void SetText(std::string newText)
    {
        text = std::move(newText);
        ++revision;
    }

    InputText ReadInputText() override
    {
        ++textReads;
        return {text, revision};
    }
    void SetProgressVisible(bool visible) override
    {
        progressVisible = visible;
        log.push_back(visible ? "show progress" : "hide progress");
    }
    void SetProgressMax(std::int64_t maximum) override
    {
        progressMax = maximum;
        progressPosition = std::min(progressPosition, maximum);
        log.push_back("max " + std::to_string(maximum));
    }
    void AdvanceProgress(std::int64_t steps) override
    {
        progressPosition = std::min(progressPosition + steps, progressMax);
    }
    void RepaintProgress() override { log.push_back("repaint progress"); }
    void SetCancelVisible(bool visible) override
    {
        cancelVisible = visible;
        log.push_back(visible ? "show cancel" : "hide cancel");
    }
    void ProcessPendingMessages() override
    {
        ++messageCalls;
        if (onMessages)
            onMessages(messageCalls);
    }
    bool TerminationRequested() override { return terminationRequested; }
    void SetWordCountCaption(const std::string& newCaption) override
    {
        caption = newCaption;
        log.push_back("caption " + newCaption);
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
