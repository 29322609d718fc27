// The main window's long session at the level of the engine: one stand-in
// window and one ranking run kept through 1,500 runs on random texts
// (invalid UTF-8, NUL bytes, long words, delimiters only), with Cancel,
// Clear text, Clear rank, Save, edits, a refused second Rank! and Exit at
// random looks at the event queue. In the sanitizer build it is the leak
// check of such a session.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <unistd.h>

#include "FakeWindow.h"
#include "RankingRun.h"
#include "ResultsWriter.h"
#include "SlowRankingRun.h"
#include "TableChecks.h"
#include "TableRows.h"
#include "TestFiles.h"

namespace lexitally {
namespace {

namespace fs = std::filesystem;
using fakes::FakeWindow;

// One collator serves both the run under test and the reference run, so a difference between them
// can't come from the sort rules.
const Collator& English()
{
    static const Collator collator("en_US");
    return collator;
}

// Acts are drawn as numbers, so the order matters: Exit must stay directly before Count. The draw
// takes a remainder by Count - 1, which is 6, and so gives 0 to 5, Cancel to RankAgain.
enum class Act { Cancel, ClearText, ClearRank, Save, Edit, RankAgain, Exit, Count };

// Gives 0 to 199 words, each followed by a gap, so the text can also be empty. One text in twenty
// is replaced by delimiters alone.
std::string RandomText(std::mt19937& random)
{
    // The NUL word needs its length of 8, or the string would end at "nul". The "e" of the sharp-s
    // word stands in a literal of its own because it is a hex digit and would otherwise be read as
    // part of the escape before it.
    static const std::string words[] = {"the",
                                        "The",
                                        "THE",
                                        "a",
                                        "of",
                                        "caf\xC3\xA9",
                                        "CAF\xC3\x89",
                                        "cafe",
                                        "\xD0\xB4\xD0\xBE\xD0\xBC",
                                        "x1",
                                        "9",
                                        "10",
                                        "world!",
                                        std::string("nul\0byte", 8),
                                        "\xFF\xFE",
                                        "\xC3",
                                        "\x01\x02",
                                        std::string(300, 'w'),
                                        "stra\xC3\x9F"
                                        "e",
                                        "STRASSE"};
    static const std::string gaps[] = {" ", " ", "\r\n", ", ", "-", "\t", "=", "@", " -- "};
    std::string text;
    const int count = static_cast<int>(random() % 200);
    for (int i = 0; i < count; ++i)
        text += words[random() % std::size(words)] + gaps[random() % std::size(gaps)];
    if (random() % 20 == 0)
        text = " ,. \r\n--";  // delimiters only
    return text;
}

// Binary mode keeps CR LF as written, so the comparison is byte for byte.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RankingSoak, ManyRunsWithUserActionsStayConsistent)
{
    const fs::path folder = testfiles::NewTempFolder("lexitally-soak");
    ASSERT_FALSE(folder.empty());

    // The seed is fixed, so a failing run number can be reproduced with the same build.
    std::mt19937 random(5);
    FakeWindow window;
    RankingRun run(window, English());
    int compared = 0, saves = 0;
    for (int i = 0; i < 1500; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        run.SetEventInterval(random() % 4 == 0 ? std::chrono::hours(1) : std::chrono::nanoseconds(0));
        const bool lastRun = i == 1499;
        const std::string text = lastRun ? "one two three four five" : RandomText(random);
        window.SetText(text);
        // Acts are scheduled by call number within one run, so the count starts again here.
        window.eventCalls = 0;

        struct Scheduled {
            int call;
            Act act;
        };
        // Draws zero to three acts, at calls 1 to 60. An act whose call is never reached, as in a
        // short text or with the long event interval, simply doesn't happen. Exit is left out
        // because nothing resets stopRequested, and each later run would stop at its first word.
        std::vector<Scheduled> acts;
        for (int k = static_cast<int>(random() % 4); k > 0; --k)
            acts.push_back({1 + static_cast<int>(random() % 60),
                            static_cast<Act>(random() % (static_cast<unsigned>(Act::Count) - 1))});
        if (lastRun)
            acts.push_back({3, Act::Exit});
        bool disturbed = false;
        // The hook refers to this pass's acts and flag, so it is replaced before each run. Acts
        // that share a call happen in the order they were drawn.
        window.onEvents = [&](int call) {
            for (const Scheduled& s : acts) {
                if (s.call != call)
                    continue;
                // Set when an act happens, not when it is scheduled. Save and RankAgain leave the
                // text, table and counting alone, so such a run can still be compared.
                disturbed = disturbed || (s.act != Act::Save && s.act != Act::RankAgain);
                switch (s.act) {
                case Act::Cancel:
                    run.RequestCancel();
                    break;
                case Act::ClearText:
                    window.SetText("");
                    break;
                case Act::ClearRank:
                    window.table.EmptyAll();
                    break;
                case Act::Save: {
                    // Three names are used in turn, so from the fourth save on a file is written
                    // over, and nothing of a longer older one may remain.
                    const fs::path file = folder / ("results-" + std::to_string(saves++ % 3) + ".txt");
                    SaveResults(window.table, file.string(), ResultsFormat::Plain);
                    EXPECT_EQ(ReadFile(file), checks::FileLines(window.table));
                    break;
                }
                case Act::Edit:
                    window.SetText(window.text + " edited The end");
                    break;
                case Act::RankAgain: {
                    const std::size_t steps = window.log.size();
                    run.Run();
                    EXPECT_EQ(window.log.size(), steps);  // refused, nothing touched
                    break;
                }
                case Act::Exit:
                    window.stopRequested = true;
                    break;
                case Act::Count:
                    break;
                }
            }
        };
        run.Run();

        ASSERT_FALSE(run.Busy());
        EXPECT_FALSE(window.progressVisible);
        EXPECT_FALSE(window.cancelVisible);
        ASSERT_EQ(checks::Inconsistency(window.table), "");
        // An empty text leaves the table of the run before in place, while a new reference window
        // would show its initial rows, so the two can't be compared.
        if (!disturbed && !text.empty()) {
            FakeWindow reference;
            reference.text = text;
            reference::SlowRankingRun(reference, English()).Run();
            ASSERT_EQ(window.table.RowCount(), reference.table.RowCount());
            for (std::int64_t r = 0; r < reference.table.RowCount(); ++r)
                ASSERT_EQ(checks::RowOf(window.table, r), checks::RowOf(reference.table, r)) << "row " << r;
            EXPECT_EQ(window.caption, reference.caption);
            ++compared;
        }
    }
    EXPECT_TRUE(window.stopRequested);
    EXPECT_EQ(window.table.RowCount(), 3);  // Exit after the second word
    // These lower bounds keep the test from passing when hardly any run was compared or saved.
    EXPECT_GT(compared, 500);
    EXPECT_GT(saves, 10);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace lexitally
