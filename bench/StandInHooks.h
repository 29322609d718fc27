#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "RankingHooks.h"
#include "ResultsTable.h"

namespace lexitally {

// A window for benchmarks: its text never changes, no message ever waits and
// nothing is drawn, so a run costs only the ranking itself.
class StandInHooks : public RankingHooks {
public:
    explicit StandInHooks(std::string_view text) : text_(text) {}
    InputText ReadInputText() override { return {text_, 1}; }
    void SetProgressVisible(bool) override {}
    void SetProgressMax(std::int64_t maximum) override
    {
        maximum_ = maximum;
        position_ = std::min(position_, maximum_);
    }
    void AdvanceProgress(std::int64_t steps) override { position_ = std::min(position_ + steps, maximum_); }
    void RepaintProgress() override {}
    void SetCancelVisible(bool) override {}
    void ProcessPendingMessages() override {}
    bool TerminationRequested() override { return false; }
    void SetWordCountCaption(const std::string& caption) override { caption_ = caption; }
    ResultsTable& Table() override { return table_; }

    const ResultsTable& Results() const { return table_; }

private:
    std::string_view text_;
    std::int64_t maximum_ = 100;
    std::int64_t position_ = 0;
    std::string caption_;
    ResultsTable table_;
};

}  // namespace lexitally
