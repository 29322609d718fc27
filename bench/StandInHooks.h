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
    InputText ReadText() override { return {text_, 1}; }
    void RunStarted(std::int64_t wordsToCount) override
    {
        maximum_ = wordsToCount;
        position_ = std::min(position_, maximum_);
    }
    void WordsCounted(std::int64_t words) override { position_ = std::min(position_ + words, maximum_); }
    void ProcessEvents() override {}
    bool StopRequested() override { return false; }
    void RunEnded(std::int64_t wordCount) override { wordCount_ = wordCount; }
    ResultsTable& Table() override { return table_; }

    const ResultsTable& Results() const { return table_; }

private:
    std::string_view text_;
    std::int64_t maximum_ = 100;
    std::int64_t position_ = 0;
    std::int64_t wordCount_ = 0;
    ResultsTable table_;
};

}  // namespace lexitally
