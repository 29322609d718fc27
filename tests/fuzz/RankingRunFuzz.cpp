// The ranking run on arbitrary bytes (invalid UTF-8, NUL bytes, long words,
// texts of delimiters only) against the step-by-step reference, both behind
// stand-in windows that play the same user: Cancel, Exit, a second Rank!,
// and edits of the text at chosen moments while the words are counted. An
// edit made while events are processed after word k takes effect from
// word k + 1, for both. The window's whole state must come out the same.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "Collator.h"
#include "FakeWindow.h"
#include "RankingRun.h"
#include "SlowRankingRun.h"
#include "TableRows.h"

namespace {

using namespace lexitally;
using fakes::FakeWindow;

enum class Kind : std::uint8_t { Cancel, Exit, Rank, Replace, Clear, Append, Rebuffer, kMaxValue = Rebuffer };

struct Action {
    int call;  // the number of the look at pending events it happens in
    Kind kind;
    std::string bytes;
};

// The user, as seen by one window and its run.
template <typename Run>
void Play(const std::vector<Action>& actions, int call, FakeWindow& window, Run& run)
{
    for (const Action& a : actions) {
        if (a.call != call)
            continue;
        switch (a.kind) {
        case Kind::Cancel:
            run.RequestCancel();
            break;
        case Kind::Exit:
            window.stopRequested = true;
            break;
        case Kind::Rank:
            run.Run();  // refused while counting
            break;
        case Kind::Replace:
            window.SetText(a.bytes);
            break;
        case Kind::Clear:
            window.SetText("");
            break;
        case Kind::Append:
            window.SetText(window.text + a.bytes);
            break;
        case Kind::Rebuffer: {
            // The same text in a new buffer, the old one freed.
            std::string copy(window.text.data(), window.text.size());
            window.text.swap(copy);
            break;
        }
        }
    }
}

std::string Escaped(const std::string& bytes)
{
    std::string out;
    for (const unsigned char b : bytes) {
        char hex[5];
        std::snprintf(hex, sizeof hex, b >= 32 && b < 127 && b != '\\' ? "%c" : "\\x%02x", b);
        out += hex;
    }
    return out;
}

void PrintWindow(const char* name, const FakeWindow& w)
{
    std::fprintf(stderr, "%s: caption \"%s\", progress %lld/%lld, %lld rows\n", name, w.caption.c_str(),
                 static_cast<long long>(w.progressPosition), static_cast<long long>(w.progressMax),
                 static_cast<long long>(w.table.RowCount()));
    for (std::int64_t r = 0; r < w.table.RowCount() && r < 40; ++r) {
        const checks::Row row = checks::RowOf(w.table, r);
        std::fprintf(stderr, "  %s | %s | %s\n", Escaped(row[0]).c_str(), row[1].c_str(), row[2].c_str());
    }
    for (const std::string& line : w.log)
        std::fprintf(stderr, "  log: %s\n", line.c_str());
}

const FakeWindow* shownOnMismatch[2] = {nullptr, nullptr};
std::string playedOnMismatch;

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "mismatch: %s\n%s", what, playedOnMismatch.c_str());
        PrintWindow("fast", *shownOnMismatch[0]);
        PrintWindow("slow", *shownOnMismatch[1]);
        std::abort();
    }
}

const Collator& PinnedCollator(bool root)
{
    static const Collator english("en_US");
    static const Collator rootCollation("C.UTF-8");
    return root ? rootCollation : english;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool root = input.ConsumeBool();
    // By time: events only after the first word, the rest counted in one go.
    const bool byTime = input.ConsumeBool();
    const auto oldRows = input.ConsumeIntegralInRange<std::int64_t>(1, 600);
    std::vector<Action> actions(input.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (Action& a : actions) {
        a.call = byTime ? 1 : input.ConsumeIntegralInRange<int>(1, 40);
        a.kind = input.ConsumeEnum<Kind>();
        if (a.kind == Kind::Replace || a.kind == Kind::Append)
            a.bytes = input.ConsumeRandomLengthString(64);
    }
    const std::string text = input.ConsumeRemainingBytesAsString();
    const Collator& collator = PinnedCollator(root);

    FakeWindow fast;
    FakeWindow slow;
    for (FakeWindow* w : {&fast, &slow}) {
        w->text = text;
        // Whatever an earlier run left: only an empty text leaves it.
        w->table.SetRowCount(oldRows);
        checks::SetCellOf(w->table, 0, oldRows - 1, "old");
        w->caption = "words: 1";
    }

    RankingRun fastRun(fast, collator);
    if (byTime)
        fastRun.SetEventInterval(std::chrono::hours(1));
    fast.onEvents = [&](int call) { Play(actions, call, fast, fastRun); };
    fastRun.Run();

    reference::SlowRankingRun slowRun(slow, collator);
    slow.onEvents = [&](int call) {
        if (!byTime || call == 1)
            Play(actions, call, slow, slowRun);
    };
    slowRun.Run();

    playedOnMismatch = "text \"" + Escaped(text) + "\"" + (byTime ? " by time" : "") + "\n";
    for (const Action& a : actions)
        playedOnMismatch += "at call " + std::to_string(a.call) + ": action " +
                            std::to_string(static_cast<int>(a.kind)) + " \"" + Escaped(a.bytes) + "\"\n";
    shownOnMismatch[0] = &fast;
    shownOnMismatch[1] = &slow;
    Check(!fastRun.Busy(), "still busy");
    Check(fast.table.RowCount() == slow.table.RowCount(), "row count");
    for (std::int64_t r = 0; r < slow.table.RowCount(); ++r)
        Check(checks::RowOf(fast.table, r) == checks::RowOf(slow.table, r), "a row of the table");
    Check(fast.caption == slow.caption, "word-count caption");
    Check(fast.log == slow.log, "steps on the window");
    Check(fast.progressMax == slow.progressMax, "progress maximum");
    Check(fast.progressPosition == slow.progressPosition, "progress position");
    Check(fast.progressVisible == slow.progressVisible && fast.cancelVisible == slow.cancelVisible, "visibility");
    Check(fast.text == slow.text, "text");
    return 0;
}
