#pragma once

#include <cstdint>
#include <string_view>

namespace lexitally {

class ResultsTable;

// The text to rank as the ranking run sees it.
struct InputText {
    // UTF-8, lines separated by CR LF, no line break after the last line.
    // Valid until events are processed or the text is read again.
    std::string_view text;
    // Changes whenever the text may have changed since the previous read, so
    // that an unchanged text costs the run nothing.
    std::uint64_t revision;
};

// What a ranking run needs of the program around it, and what it tells it.
// The run speaks of counting and ranking only; how that looks (a progress bar,
// a Cancel button, a caption) is for the implementation to decide.
class RankingHooks {
public:
    virtual ~RankingHooks() = default;

    // The text, read when the run starts and again after events were processed.
    virtual InputText ReadText() = 0;
    // A run begins that will count up to `wordsToCount` words.
    virtual void RunStarted(std::int64_t wordsToCount) = 0;
    // `words` more words were counted. The run reports them in batches, always
    // before it lets events be processed and before its counting ends; the
    // total may stop short of the words to count, never exceed them.
    virtual void WordsCounted(std::int64_t words) = 0;
    // Handles every waiting event, running the handlers it triggers.
    virtual void ProcessEvents() = 0;
    // Whether the program is ending, which stops the counting as Cancel does.
    virtual bool StopRequested() = 0;
    // The results table the run fills.
    virtual ResultsTable& Table() = 0;
    // Bracket the run's rewrite of the whole table (no events are processed in
    // between), so that a view of it can let go of the old rows.
    virtual void ResultsWillChange() {}
    virtual void ResultsChanged() {}
    // The run ended normally; `wordCount` is the number of words of the text as
    // it is now.
    virtual void RunEnded(std::int64_t wordCount) = 0;
};

}  // namespace lexitally
