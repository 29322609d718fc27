// The fast ranking against a slow, literal transcription of the "Rank!"
// steps: every word fetched by number from the start of the text, looked up
// by scanning the string list, the list sorted, and the rows ordered by two
// exchange sorts through their row texts.
#include <gtest/gtest.h>

#include <random>

#include "FakeWindow.h"
#include "RankingRun.h"
#include "SortGridByColumn.h"
#include "TStringList.h"
#include "WordExtraction.h"

namespace lexitally {
namespace {

using fakes::FakeWindow;

// Orders rows 1.. by the integer in `col` with adjacent exchanges, moving
// rows through a scratch list of "key@row text" items.
void ExchangeSortRows(ResultsTable& table, int col, const Collator& collator)
{
    const std::int64_t n = table.RowCount();
    TStringList scratch(collator);
    for (std::int64_t r = 1; r < n; ++r)
        scratch.Append(table.Cell(col, r) + "@" + table.RowText(r));
    const auto key = [&](std::int32_t i) {
        const std::string& item = scratch.ItemAt(i);
        return StrToInt(std::string_view(item).substr(0, item.find('@')));
    };
    const std::int32_t count = scratch.ItemCount();
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::int32_t i = 0; i + 1 < count; ++i) {
            const std::string left = scratch.ItemAt(i);
            const std::string right = scratch.ItemAt(i + 1);
            if (key(i) > key(i + 1)) {
                scratch.ReplaceItemAt(i, right);
                scratch.ReplaceItemAt(i + 1, left);
                swapped = true;
            }
        }
    }
    for (std::int32_t k = 0; k < count; ++k) {
        const std::string& item = scratch.ItemAt(k);
        scratch.ReplaceItemAt(k, item.substr(item.find('@') + 1));
    }
    for (std::int64_t r = 1; r < n; ++r)
        table.SetRowText(r, scratch.ItemAt(static_cast<std::int32_t>(r - 1)));
}

ResultsTable SlowRank(const std::string& text, const Collator& collator)
{
    TStringList wordList(collator);
    for (std::uint32_t i = 1;; ++i) {
        const std::string word = GetWordAt(text, static_cast<std::uint16_t>(i));
        const std::string value = wordList.ValueOf(word);
        if (!value.empty())
            wordList.SetValueOf(word, std::to_string(StrToInt(value) + 1));
        else if (!word.empty())
            wordList.Append(word + "=1");
        if (word.empty())
            break;
    }
    wordList.SetSortedMode(true);
    const std::int32_t n = wordList.ItemCount();
    ResultsTable table;
    table.EmptyAll();
    table.SetCell(0, 0, "Word");
    table.SetCell(1, 0, "Frequency");
    table.SetCell(2, 0, "Rank");
    for (std::int32_t k = 0; k < n; ++k) {
        table.SetRowCount(k + 2);
        table.SetCell(0, k + 1, wordList.NameAt(k));
        table.SetCell(1, k + 1, wordList.ValueAt(k));
    }
    if (n == 0)
        table.SetRowCount(1);
    ExchangeSortRows(table, 1, collator);
    for (std::int32_t k = 0; k < n; ++k)
        table.SetCell(2, k + 1, std::to_string(n - k));
    ExchangeSortRows(table, 2, collator);
    return table;
}

TEST(RankingDifferential, FastRunMatchesTheLiteralStepsOnRandomTexts)
{
    // Locales that compare plain ASCII through byte classes (en, root) and two
    // that tailor ASCII letters (tr its dotted and dotless i, da "aa" as one letter).
    const Collator english("en_US");
    const Collator root("C.UTF-8");
    const Collator turkish("tr_TR");
    const Collator danish("da_DK");
    const Collator* const collators[] = {&english, &root, &turkish, &danish};
    const std::vector<std::string> asciiWords = {
        "a", "A", "an", "And", "and!", "\x08" "and", "an\x01" "d", "ab", "Ab", "abc", "b", "B", "bb", "I", "i",
        "is", "IS", "9", "10", "x1", "X1", "z", "!", "!!", "aa", "AA", "Aa", "zz", "\x0B", "\x7F" "b"};
    const std::vector<std::string> mixedWords = {
        "a", "A", "an", "And", "and!", "ab", "Ab", "abc", "b", "B", "bb", "cafe", "caf\xC3\xA9", "CAF\xC3\x89",
        "\xC3\xA9t\xC3\xA9", "\xD0\xB4\xD0\xBE\xD0\xBC", "\xD0\x94\xD0\xBE\xD0\xBC", "\xD0\xB4\xD0\xBE", "9", "10",
        "x1", "X1", "\xC3\xB6l", "ol", "z", "!", "!!", "stra\xC3\x9F" "e", "STRASSE", "zz", "\xC3\xA5", "aa",
        "\xEF\xAC\x81x", "fix", "\xEF\xBD\x81\xEF\xBD\x82", "AB"};  // the ligature "fi" and full-width "ab"
    // Mostly non-ASCII, so that the ASCII words are the few.
    const std::vector<std::string> cyrillicWords = {
        "\xD0\xB4\xD0\xBE\xD0\xBC", "\xD0\x94\xD0\xBE\xD0\xBC", "\xD0\xB4\xD0\xBE", "\xD0\xB4\xD0\xBE\xD0\xBC\xD0\xB0",
        "\xD1\x8F", "\xD0\xAF", "\xD0\xB5\xD1\x91", "\xD0\xB5\xD0\xB5", "\xEF\xAC\x81", "fi", "FI",
        "\xEF\xBD\x81", "a", "\xD0\xB0", "\xD1\x8F\xD0\xB1", "\xD0\xB1"};
    const std::vector<std::string> gaps = {" ", " ", " ", "\r\n", ", ", "-", "\t", "'", " (", ") ", "=", "@"};
    std::mt19937 random(42);
    for (int round = 0; round < 1200; ++round) {
        const Collator& collator = *collators[round % 4];
        const std::vector<std::string>& words =
            (round / 4) % 3 == 0 ? asciiWords : (round / 4) % 3 == 1 ? mixedWords : cyrillicWords;
        std::string text;
        const int count = static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i)
            text += words[random() % words.size()] + gaps[random() % gaps.size()];
        SCOPED_TRACE(testing::Message() << "round " << round << " text " << testing::PrintToString(text));

        FakeWindow window;
        window.text = text;
        RankingRun run(window, collator);
        run.Button5Click();

        if (CountWords(text) == 0)
            continue;  // an empty text leaves the table untouched
        const ResultsTable expected = SlowRank(text, collator);
        ASSERT_EQ(window.table.RowCount(), expected.RowCount());
        for (std::int64_t r = 0; r < expected.RowCount(); ++r)
            ASSERT_EQ(window.table.RowAt(r), expected.RowAt(r)) << "row " << r;
    }
}

}  // namespace
}  // namespace lexitally
