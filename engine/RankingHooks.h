#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lexitally {

class ResultsTable;

// The text box's content as the ranking run sees it.
struct InputText {
    // UTF-8, lines separated by CR LF, no line break after the last line.
    // Valid until messages are processed or the text is read again.
    std::string_view text;
    // Changes whenever the text may have changed since the previous read, so
    // that an unchanged text costs the run nothing.
    std::uint64_t revision;
};

// What a ranking run needs of the window and the application around it.
class RankingHooks {
public:
    virtual ~RankingHooks() = default;

    virtual InputText ReadInputText() = 0;
    virtual void SetProgressVisible(bool visible) = 0;
    // A position above the new maximum is cut down to it.
    virtual void SetProgressMax(std::int64_t maximum) = 0;
    // position := min(position + steps, maximum). The run advances by one per
    // word but may hand over several steps at once, always before it lets
    // messages be processed and before it ends its counting.
    virtual void AdvanceProgress(std::int64_t steps) = 0;
    virtual void RepaintProgress() = 0;
    virtual void SetCancelVisible(bool visible) = 0;
    // Handles every waiting message, running the handlers it triggers.
    virtual void ProcessPendingMessages() = 0;
    virtual bool TerminationRequested() = 0;
    virtual void SetWordCountCaption(const std::string& caption) = 0;
    virtual ResultsTable& Table() = 0;
    // Bracket the run's rewrite of the whole table (no messages are processed
    // in between), so that a view of it can let go of the old rows.
    virtual void TableUpdateBegins() {}
    virtual void TableUpdateEnds() {}
};

}  // namespace lexitally
