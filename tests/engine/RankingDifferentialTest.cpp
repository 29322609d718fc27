// The fast ranking against a slow, literal transcription of the "Rank!"
// steps: every word fetched by number from the start of the text, looked up
// by scanning the string list, the list sorted, and the rows ordered by two
// exchange sorts through their row texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "FakeWindow.h"
#include "RankingRun.h"
#include "SlowRankingRun.h"
#include "TableRows.h"

namespace lexitally {
namespace {

using fakes::FakeWindow;

// Both runs get their own fake window with the same text and the same collator, and the slow run's
// results serve as the expected values. The first mismatch ends the test, since the checks are
// ASSERTs. They cover the table with its header row, the ordered log of window calls and the final
// progress position, but not how often messages were processed or the text was read.
TEST(RankingDifferential, FastRunMatchesTheLiteralStepsOnRandomTexts)
{
    // Locales that compare plain ASCII through byte classes (en, root) and two
    // that tailor ASCII letters (tr its dotted and dotless i, da "aa" as one letter).
    const Collator english("en_US");
    const Collator root("C.UTF-8");
    const Collator turkish("tr_TR");
    const Collator danish("da_DK");
    const Collator* const collators[] = {&english, &root, &turkish, &danish};
    // Several literals are split in two because a hex escape takes in every hex digit after it:
    // "\x01d" would be the one character 0x1D, not 0x01 followed by d. Backspace, 0x01 and DEL
    // carry no weight in ICU's default collation, so these entries put spellings that differ in
    // bytes, but hardly in sort order, beside words such as "And".
    const std::vector<std::string> asciiWords = {"a",
                                                 "A",
                                                 "an",
                                                 "And",
                                                 "and!",
                                                 "\x08"
                                                 "and",
                                                 "an\x01"
                                                 "d",
                                                 "ab",
                                                 "Ab",
                                                 "abc",
                                                 "b",
                                                 "B",
                                                 "bb",
                                                 "I",
                                                 "i",
                                                 "is",
                                                 "IS",
                                                 "9",
                                                 "10",
                                                 "x1",
                                                 "X1",
                                                 "z",
                                                 "!",
                                                 "!!",
                                                 "aa",
                                                 "AA",
                                                 "Aa",
                                                 "zz",
                                                 "\x0B",
                                                 "\x7F"
                                                 "b"};
    // ASCII and non-ASCII spellings that lie close together in collation: "cafe" and its accented
    // form differ in the accent alone, sharp s is compared with the SS of "STRASSE", and one
    // accented letter meets the "aa" that Danish ties to it. A shortcut for ASCII words has to
    // agree with the full comparison whenever both kinds occur in one text.
    const std::vector<std::string> mixedWords = {"a",
                                                 "A",
                                                 "an",
                                                 "And",
                                                 "and!",
                                                 "ab",
                                                 "Ab",
                                                 "abc",
                                                 "b",
                                                 "B",
                                                 "bb",
                                                 "cafe",
                                                 "caf\xC3\xA9",
                                                 "CAF\xC3\x89",
                                                 "\xC3\xA9t\xC3\xA9",
                                                 "\xD0\xB4\xD0\xBE\xD0\xBC",
                                                 "\xD0\x94\xD0\xBE\xD0\xBC",
                                                 "\xD0\xB4\xD0\xBE",
                                                 "9",
                                                 "10",
                                                 "x1",
                                                 "X1",
                                                 "\xC3\xB6l",
                                                 "ol",
                                                 "z",
                                                 "!",
                                                 "!!",
                                                 "stra\xC3\x9F"
                                                 "e",
                                                 "STRASSE",
                                                 "zz",
                                                 "\xC3\xA5",
                                                 "aa",
                                                 "\xEF\xAC\x81x",
                                                 "fix",
                                                 "\xEF\xBD\x81\xEF\xBD\x82",
                                                 "AB"};  // the ligature "fi" and full-width "ab"
    // Mostly non-ASCII, so that the ASCII words are the few.
    const std::vector<std::string> cyrillicWords = {"\xD0\xB4\xD0\xBE\xD0\xBC",
                                                    "\xD0\x94\xD0\xBE\xD0\xBC",
                                                    "\xD0\xB4\xD0\xBE",
                                                    "\xD0\xB4\xD0\xBE\xD0\xBC\xD0\xB0",
                                                    "\xD1\x8F",
                                                    "\xD0\xAF",
                                                    "\xD0\xB5\xD1\x91",
                                                    "\xD0\xB5\xD0\xB5",
                                                    "\xEF\xAC\x81",
                                                    "fi",
                                                    "FI",
                                                    "\xEF\xBD\x81",
                                                    "a",
                                                    "\xD0\xB0",
                                                    "\xD1\x8F\xD0\xB1",
                                                    "\xD0\xB1"};
    // Bytes that are not UTF-8, each its own character, beside well-formed
    // words they might be taken for.
    const std::vector<std::string> illFormedWords = {"x\xFF",
                                                     "X\xFF",
                                                     "x\xFE",
                                                     "x\x80",
                                                     "x\xE9",
                                                     "x\xC3",
                                                     "x\xC3\xA9",
                                                     "x",
                                                     "xe",
                                                     "\xFF",
                                                     "\xFF\xFE",
                                                     "\xE2\x82",
                                                     "\xE2\x82\xAC",
                                                     "\xED\xA0\x80",
                                                     "\xEF\xBF\xBD",
                                                     "caf\xE9",
                                                     "CAF\xE9",
                                                     "cafe",
                                                     "a\xFF"
                                                     "b"};
    // The plain space is listed three times, so it is drawn 3 times in 12. The entries without
    // white space, such as "-" or "=", can put two list words side by side with only punctuation
    // between them.
    const std::vector<std::string> gaps = {" ", " ", " ", "\r\n", ", ", "-", "\t", "'", " (", ") ", "=", "@"};
    // The fixed seed gives the same sequence of numbers on each run. One generator serves all
    // rounds, so changing the size of a list, or the number of draws in a round, also changes the
    // texts of the rounds after it.
    std::mt19937 random(42);
    for (int round = 0; round < 1600; ++round) {
        // The locale changes each round and the word list every fourth round, so 16 rounds go
        // through all pairs and 1600 rounds give each pair 100 texts. Round 6, for example, takes
        // collators[2], Turkish, and wordLists[(6 / 4) % 4], which is wordLists[1], the mixed
        // words.
        const Collator& collator = *collators[round % 4];
        const std::vector<std::string>* const wordLists[] = {&asciiWords, &mixedWords, &cyrillicWords, &illFormedWords};
        const std::vector<std::string>& words = *wordLists[(round / 4) % 4];
        std::string text;
        // From 0 to 59 words. With 0 the text stays empty, so the two runs must also agree on what
        // they do with no input. Texts stay short because the slow run fetches each word by
        // counting from the start of the text.
        const int count = static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i)
            text += words[random() % words.size()] + gaps[random() % gaps.size()];
        // The trace prints the text itself with non-printing bytes escaped, so a failing case can
        // be rebuilt on its own, without replaying the rounds before it.
        SCOPED_TRACE(testing::Message() << "round " << round << " text " << testing::PrintToString(text));

        // A new window each round starts with an empty log, a progress position of 0 and a default
        // table, so nothing carries over from the round before.
        FakeWindow window;
        window.text = text;
        RankingRun run(window, collator);
        run.Run();

        FakeWindow slow;
        slow.text = text;
        reference::SlowRankingRun(slow, collator).Run();
        const ResultsTable& expected = slow.table;
        // This must come before the row loop, which uses the slow table's row count to index both
        // tables.
        ASSERT_EQ(window.table.RowCount(), expected.RowCount());
        for (std::int64_t r = 0; r < expected.RowCount(); ++r)
            ASSERT_EQ(checks::RowOf(window.table, r), checks::RowOf(expected, r)) << "row " << r;
        // The log holds the progress bar, Cancel button and caption calls in order, so the fast
        // run must make the same calls in the same sequence. Advancing the progress is not logged:
        // the fast run may take steps of other sizes, as long as the final position checked next
        // is the same.
        ASSERT_EQ(window.log, slow.log);
        ASSERT_EQ(window.progressPosition, slow.progressPosition);
    }
}

// Words of 64 KiB and more are ranked without sort keys, by direct
// comparisons: beside short words they equal or start like, beside each
// other, in case variants, with ignorable characters, and not UTF-8.
TEST(RankingDifferential, LongWordsRankAsTheLiteralSteps)
{
    const Collator english("en_US");
    const Collator root("C.UTF-8");
    const Collator turkish("tr_TR");
    // Swedish sorts the umlaut a as a letter of its own after z, while English treats it as an
    // accented a. The text with long runs of that letter beside "Ab" and "aB" therefore has its
    // order tested under both rules.
    const Collator swedish("sv_SE");
    const Collator* const collators[] = {&english, &root, &turkish, &swedish};
    // Adds whole units until the word has at least the given number of bytes, so a UTF-8 character
    // is never cut. The result can be a little longer: a 3-byte unit with 70,000 asked for gives
    // 23,334 units, or 70,002 bytes. The unit must not be empty, or the loop would not end.
    const auto repeat = [](std::string_view unit, std::size_t bytes) {
        std::string word;
        while (word.size() < bytes)
            word += unit;
        return word;
    };
    // Counted in bytes, and it has to stay at or above 65,536 for the words to reach the path
    // without sort keys. A word of two-byte letters gets there with 35,000 characters.
    constexpr std::size_t Long = 70'000;
    const std::string eAcute = "\xC3\xA9";
    const std::string softHyphen = "\xC2\xAD";  // ignorable
    // Short words stand beside the long ones so that both kinds are looked up and ordered in one
    // list. In the fifth text the long accented word occurs three times, once in capitals, and
    // must rank with count 3 above "x" with 2. In the seventh, runs of 70,000 and 70,001 letters b
    // differ only at the very end. In the last, Turkish pairs the dotted and dotless i with other
    // capitals than the other locales do.
    const std::vector<std::string> texts = {
        "a " + eAcute + " b " + repeat("a", Long),
        "a b c " + repeat(eAcute, Long),
        "a " + eAcute + " b " + repeat("\xFF", Long) + " " + repeat("\xFE", Long) + " \xFF",
        "a " + eAcute + " b " + repeat(eAcute, Long),
        "x " + repeat(eAcute, Long) + " y " + repeat("\xC3\x89", Long) + " z " + repeat(eAcute, Long) + " x",
        "a a" + repeat(softHyphen, Long) + " b a" + repeat(softHyphen, Long) + " " + eAcute + repeat(softHyphen, Long) +
            " \xC3\x89 " + eAcute,
        repeat("b", Long) + " " + repeat("B", Long) + " " + repeat("b" + eAcute, Long) + " " + repeat("b", Long + 1) +
            " " + repeat(eAcute, Long) + " " + repeat("e", Long) + " " + repeat(eAcute, Long) + " " +
            repeat("E", Long) + " c " + eAcute + " e " + repeat("B", Long),
        "ee e " + repeat(eAcute, Long) + " " + repeat("e", Long) + "x " + repeat("a", Long) + " " + repeat("zz", Long) +
            " w1 w2 w3",
        "A " + repeat("Ab", Long) + " " + repeat("aB", Long) + " ab ab " + repeat("\xC3\xA4", Long) + " " +
            repeat("\xC3\x84", Long) + " a",
        repeat("\xC4\xB1", Long) + " " + repeat("I", Long) + " " + repeat("i", Long) + " i I " +
            repeat("\xC4\xB0", Long),
    };
    for (const Collator* collator : collators) {
        for (std::size_t t = 0; t < texts.size(); ++t) {
            // Only the index and the locale go into the trace, because a text can run to hundreds
            // of kilobytes.
            SCOPED_TRACE(testing::Message() << "text " << t << ", locale '" << collator->LocaleId() << "'");
            FakeWindow window;
            window.text = texts[t];
            RankingRun(window, *collator).Run();

            FakeWindow slow;
            slow.text = texts[t];
            reference::SlowRankingRun(slow, *collator).Run();
            // Only the tables are compared here, not the log or the progress. As above, equal row
            // counts are needed before the rows are read by number.
            ASSERT_EQ(window.table.RowCount(), slow.table.RowCount());
            for (std::int64_t r = 0; r < slow.table.RowCount(); ++r)
                ASSERT_EQ(checks::RowOf(window.table, r), checks::RowOf(slow.table, r)) << "row " << r;
        }
    }
}

}  // namespace
}  // namespace lexitally
