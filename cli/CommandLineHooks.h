#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "JoinedInput.h"
#include "RankingHooks.h"
#include "ResultsTable.h"

namespace lexitally::cli {

// The surroundings of a ranking run in a process without a window: the text
// never changes, nobody can cancel or ask to quit, and progress goes nowhere.
// The table starts as a fresh window's does, so that what is written
// afterwards is what the window would save after the same run.
//
// The text is let go of as soon as the run starts on the table: the counting
// is over then, and ranking and writing need room of their own.
class CommandLineHooks : public RankingHooks {
public:
    explicit CommandLineHooks(JoinedInput& input) : input_(input) {}

    InputText ReadInputText() override;
    void SetProgressVisible(bool visible) override;
    void SetProgressMax(std::int64_t maximum) override;
    void AdvanceProgress(std::int64_t steps) override;
    void RepaintProgress() override;
    void SetCancelVisible(bool visible) override;
    void ProcessPendingMessages() override;
    bool TerminationRequested() override;
    void SetWordCountCaption(const std::string& caption) override;
    ResultsTable& Table() override;
    void TableUpdateBegins() override;

    // "words: N" once a run has set it; empty before, and after a run over
    // an empty text, which leaves the caption alone.
    const std::string& Caption() const { return caption_; }

private:
    JoinedInput& input_;
    std::string caption_;
    ResultsTable table_;
};

}  // namespace lexitally::cli
