/*
 * The tests rank texts with RankingRun on a FakeWindow and read the outcome back from the window:
 * table rows, caption, step log, progress and visibility flags. A test sets the text, makes the
 * run on that window, calls Run and then checks. Where something must happen in the middle,
 * onEvents is set first; the run calls it whenever it looks at events, so a test can cancel, edit,
 * stop or start a second run at a known word. Together they pin one order per word: fetch it, look
 * at events, check for a stop, then count it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "FakeWindow.h"
#include "RankingRun.h"
#include "TableRows.h"

namespace lexitally {
namespace {

using Rows = std::vector<std::string>;
using fakes::FakeWindow;

// Built on first use and then shared by the tests here, so every run sorts under the same rules.
const Collator& English()
{
    static const Collator collator("en_US");
    return collator;
}

// Holds its own strings, so the result outlives the window it was read from.
struct Ranked {
    Rows rows;
    std::string caption;
};

// Ranks a text with no events in between and a window of its own, so no case sees what another
// left behind.
Ranked Rank(const std::string& text)
{
    FakeWindow window;
    window.text = text;
    RankingRun run(window, English());
    run.Run();
    return {window.Rows(), window.caption};
}

// Ties are listed in reverse alphabetical order: "x y z" gives z, y, x, each with a rank of its
// own. Spellings that differ only in case share one row, while accents keep words apart. The
// caption counts differently from the table: "a-b" is one word in the caption but gives two rows.
TEST(RankingRun, RanksByCountThenReverseCollation)
{
    struct Case {
        const char* text;
        Rows rows;
        const char* caption;
    };
    const Case cases[] = {
        {"b a b c a b", {"b 3 1", "a 2 2", "c 1 3"}, "words: 6"},
        {"x y z", {"z 1 1", "y 1 2", "x 1 3"}, "words: 3"},
        {"The the THE", {"THE 3 1"}, "words: 3"},
        {"a-b", {"b 1 1", "a 1 2"}, "words: 1"},
        {"b b b a a c c d", {"b 3 1", "c 2 2", "a 2 3", "d 1 4"}, "words: 8"},
        {"alpha alphabet", {"alphabet 1 1", "alpha 1 2"}, "words: 2"},
        {"Caf\xC3\xA9 CAF\xC3\x89 cafe", {"CAF\xC3\x89 2 1", "cafe 1 2"}, "words: 3"},
        {"\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", {"\xC3\xA9t\xC3\xA9 2 1"}, "words: 2"},  // one spelling
        {"\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89", {"\xC3\x89T\xC3\x89 2 1"}, "words: 2"},
        {"Paste or write text here:\r\nhello",
         {"write 1 1", "text 1 2", "Paste 1 3", "or 1 4", "here 1 5", "hello 1 6"},
         "words: 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Ranked ranked = Rank(c.text);
        EXPECT_EQ(ranked.rows, c.rows);
        EXPECT_EQ(ranked.caption, c.caption);
    }
}

// Six words with three distinct spellings leave four rows, because the header stays at row 0.
TEST(RankingRun, FollowsTheStepOrderAndLeavesTheHeader)
{
    FakeWindow window;
    window.text = "b a b c a b";
    RankingRun run(window, English());
    run.Run();
    EXPECT_EQ(window.log, (Rows{"started 6", "ended 6"}));
    EXPECT_EQ(window.table.RowCount(), 4);
    EXPECT_EQ(checks::RowOf(window.table, 0), (checks::Row{"Word", "Frequency", "Rank"}));
    EXPECT_FALSE(window.progressVisible);
    EXPECT_FALSE(window.cancelVisible);
    EXPECT_EQ(window.eventCalls, 7);  // once per word and once for the missing seventh
    EXPECT_EQ(window.progressPosition, 6);
}

// With no text, Run returns before it logs a step, looks at events or touches the table, which
// keeps its initial 500 rows.
TEST(RankingRun, EmptyTextChangesNothingButTheCancelFlag)
{
    FakeWindow window;
    RankingRun run(window, English());
    run.RequestCancel();
    run.Run();
    EXPECT_TRUE(window.log.empty());
    EXPECT_EQ(window.table.RowCount(), 500);
    EXPECT_EQ(window.eventCalls, 0);

    // A cancel requested before a run is forgotten: the next run counts every word.
    window.text = "b a b";
    run.RequestCancel();
    run.Run();
    EXPECT_EQ(window.Rows(), (Rows{"b 2 1", "a 1 2"}));
}

// The cancel arrives after word five is fetched but before it is counted, so "five" gets no row.
// The caption still says 7, as it covers the whole text and not just the part counted.
TEST(RankingRun, CancelInTheFifthIterationCountsFourWords)
{
    FakeWindow window;
    window.text = "one two three four five six seven";
    RankingRun run(window, English());
    window.onEvents = [&](int call) {
        if (call == 5)
            run.RequestCancel();
    };
    run.Run();
    EXPECT_EQ(window.Rows(), (Rows{"two 1 1", "three 1 2", "one 1 3", "four 1 4"}));
    EXPECT_EQ(window.caption, "words: 7");
    EXPECT_FALSE(window.cancelVisible);
}

// The third look at events raises the stop flag, so "c" is not counted. The two words before it
// are still sorted and written, and the progress bar is hidden again.
TEST(RankingRun, TerminationStopsCountingButFinishesTheTable)
{
    FakeWindow window;
    window.text = "a b c d";
    RankingRun run(window, English());
    window.onEvents = [&](int call) { window.stopRequested = call >= 3; };
    run.Run();
    EXPECT_EQ(window.Rows(), (Rows{"b 1 1", "a 1 2"}));
    EXPECT_EQ(window.caption, "words: 4");
    EXPECT_FALSE(window.progressVisible);
}

// The run keeps a word position, not a copy of the text. "green" was already fetched when the edit
// came and still counts; positions 3 and 4 then give "z" and "w", and "x" and "y" are passed over.
TEST(RankingRun, EditsTakeEffectFromTheNextWord)
{
    FakeWindow window;
    window.text = "red green blue";
    RankingRun run(window, English());
    // During word 2 ("green") the text becomes "x y z w": word 3 is then "z".
    window.onEvents = [&](int call) {
        if (call == 2)
            window.SetText("x y z w");
    };
    run.Run();
    EXPECT_EQ(window.Rows(), (Rows{"z 1 1", "w 1 2", "red 1 3", "green 1 4"}));
    EXPECT_EQ(window.caption, "words: 4");  // counted from the text at the end
}

// The second "a" is already fetched when the text goes, so it counts; there is no third word to
// fetch. The caption is taken afterwards from the empty text, hence 0 beside a row with count 2.
TEST(RankingRun, ClearTextDuringARunEndsTheCounting)
{
    FakeWindow window;
    window.text = "a a b c";
    RankingRun run(window, English());
    window.onEvents = [&](int call) {
        if (call == 2)
            window.SetText("");
    };
    run.Run();
    EXPECT_EQ(window.Rows(), (Rows{"a 2 1"}));
    EXPECT_EQ(window.caption, "words: 0");
}

// A run that counts nothing still replaces the initial 500 rows with the header alone, unlike a
// run on empty text.
TEST(RankingRun, NoWordLeavesTheHeaderOnly)
{
    struct Case {
        const char* name;
        std::string text;
        bool cancelAtOnce;
        const char* caption;
    };
    const Case cases[] = {
        {"delimiters only", " -- ,, ", false, "words: 3"},
        {"cancel before the first word", "a b", true, "words: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow window;
        window.text = c.text;
        RankingRun run(window, English());
        // The hook refers to this pass's run and case, so it must not be called once the loop body
        // ends.
        window.onEvents = [&](int) {
            if (c.cancelAtOnce)
                run.RequestCancel();
        };
        run.Run();
        EXPECT_EQ(window.table.RowCount(), 1);
        EXPECT_EQ(checks::RowOf(window.table, 0), (checks::Row{"Word", "Frequency", "Rank"}));
        EXPECT_EQ(window.caption, c.caption);
        EXPECT_FALSE(window.progressVisible);
        EXPECT_FALSE(window.cancelVisible);
    }
}

// The first run leaves six rows, and EmptyAll clears their text, header included, without removing
// them. The second run must therefore cut the table to two rows and write the header again.
TEST(RankingRun, FewerWordsThanBeforeLeaveNoOldRow)
{
    FakeWindow window;
    window.text = "a b c d e";
    RankingRun run(window, English());
    run.Run();
    window.table.EmptyAll();  // "Clear rank" in between
    window.SetText("q q");
    run.Run();
    EXPECT_EQ(window.table.RowCount(), 2);
    EXPECT_EQ(window.Rows(), Rows{"q 2 1"});
    EXPECT_EQ(checks::RowOf(window.table, 0), (checks::Row{"Word", "Frequency", "Rank"}));
}

TEST(RankingRun, ProgressPositionCarriesOverAndIsCutToTheNewMaximum)
{
    FakeWindow window;
    window.text = "a b c d e f";
    RankingRun run(window, English());
    run.Run();
    EXPECT_EQ(window.progressPosition, 6);
    window.SetText("a b");
    run.Run();
    EXPECT_EQ(window.progressMax, 2);
    EXPECT_EQ(window.progressPosition, 2);
}

// The loop makes words 0 to 70,000: 35,001 with an even index and 35,000 with an odd one. With
// "last" that is 70,002, more than a 16-bit position could hold.
TEST(RankingRun, CountsEveryWordOfALongText)
{
    std::string text;
    for (int i = 0; i < 70001; ++i)
        text += (i % 2 == 0 ? "even " : "odd ");
    text += "last";
    const Ranked ranked = Rank(text);
    EXPECT_EQ(ranked.rows, (Rows{"even 35001 1", "odd 35000 2", "last 1 3"}));
    EXPECT_EQ(ranked.caption, "words: 70002");
}

TEST(RankingRun, ASecondRankWhileCountingIsRefused)
{
    FakeWindow window;
    window.text = "a b c";
    RankingRun run(window, English());
    // Starts at -1 so that the final 0 proves two things: the hook ran, and the nested Run logged
    // nothing.
    int nestedLogSize = -1;
    window.onEvents = [&](int call) {
        if (call == 1) {
            EXPECT_TRUE(run.Busy());
            const std::size_t before = window.log.size();
            run.Run();
            nestedLogSize = static_cast<int>(window.log.size() - before);
        }
    };
    run.Run();
    EXPECT_EQ(nestedLogSize, 0);
    EXPECT_FALSE(run.Busy());
    EXPECT_EQ(window.Rows(), (Rows{"c 1 1", "b 1 2", "a 1 3"}));
}

// The words w0 to w996 repeat: 50,000 is 50 rounds of 997 plus 150, so w0 to w149 occur 51 times
// and the others 50. Nearly the whole order thus rests on the tie rule, and both runs must agree
// on it.
TEST(RankingRun, EventsByTimeGiveTheSameTableWithFewerCalls)
{
    std::string text;
    for (int i = 0; i < 50000; ++i)
        text += "w" + std::to_string(i % 997) + (i % 7 == 0 ? "\r\n" : " ");
    FakeWindow everyWord;
    everyWord.text = text;
    RankingRun(everyWord, English()).Run();

    FakeWindow byTime;
    byTime.text = text;
    RankingRun run(byTime, English());
    run.SetEventInterval(std::chrono::hours(1));
    run.Run();

    EXPECT_EQ(byTime.Rows(), everyWord.Rows());
    EXPECT_EQ(byTime.caption, everyWord.caption);
    EXPECT_EQ(byTime.progressPosition, everyWord.progressPosition);
    EXPECT_EQ(byTime.eventCalls, 1);  // only after the first word
    // The text may not be read anew for each word when no event could have changed it.
    EXPECT_LT(byTime.textReads, 10);
}

// Even with an hour between looks at events, a stop flag that is already set is noticed before "a"
// is counted.
TEST(RankingRun, TerminationRequestedBeforeTheRunStopsAtTheFirstWord)
{
    FakeWindow window;
    window.text = "a b";
    window.stopRequested = true;
    RankingRun run(window, English());
    run.SetEventInterval(std::chrono::hours(1));
    run.Run();
    EXPECT_EQ(window.table.RowCount(), 1);
    EXPECT_EQ(window.caption, "words: 2");
}

}  // namespace
}  // namespace lexitally
