// Long texts, beyond what the literal transcription of the steps can rank in
// time, against a direct oracle: words grouped by their ICU sort keys, the
// latest spelling kept, ordered by count and then by the sort keys of the
// items "word=count", descending.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "FakeWindow.h"
#include "RankingRun.h"
#include "detail/WordExtraction.h"
#include "detail/WordScanner.h"

namespace lexitally {

using detail::CountWords;
using detail::WordScanner;
using detail::WordSpan;

namespace {

using fakes::FakeWindow;

std::vector<std::string> KeyedRanking(const std::string& text, const Collator& collator)
{
    struct Word {
        std::string latest;
        std::int64_t count = 0;
    };
    std::map<std::string, Word> words;  // by sort key
    WordScanner scanner(text);
    for (WordSpan span = scanner.Next(); !span.empty(); span = scanner.Next()) {
        const std::string spelling = text.substr(span.begin, span.end - span.begin);
        Word& word = words[collator.SortKey(spelling)];
        word.latest = spelling;
        ++word.count;
    }
    std::vector<std::tuple<std::int64_t, std::string, std::string>> items;
    for (const auto& [key, word] : words) {
        const std::string item = word.latest + "=" + std::to_string(word.count);
        items.emplace_back(word.count, collator.SortKey(item), word.latest);
    }
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) > std::get<0>(b) : std::get<1>(a) > std::get<1>(b);
    });
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < items.size(); ++i)
        rows.push_back(std::get<2>(items[i]) + " " + std::to_string(std::get<0>(items[i])) + " " +
                       std::to_string(i + 1));
    return rows;
}

// Random words over Cyrillic, accented Latin and ASCII letters in both cases:
// many distinct non-ASCII words, and plenty of case variants and shared
// prefixes.
std::string RandomText(std::mt19937& random, int words)
{
    const std::vector<std::string> letters = {"\xD0\xB0", "\xD0\x90", "\xD0\xB1", "\xD0\x91", "\xD1\x8F", "\xD0\xAF",
                                              "\xC3\xA9", "\xC3\x89", "e",        "E",        "a",        "A",
                                              "s",        "S",        "\xC3\x9F", "o"};
    std::string text;
    for (int i = 0; i < words; ++i) {
        const int length = 1 + static_cast<int>(random() % 5);
        for (int k = 0; k < length; ++k)
            text += letters[random() % letters.size()];
        text += i % 11 == 0 ? "\r\n" : " ";
    }
    return text;
}

TEST(LargeTextRanking, MatchesTheKeyedOracle)
{
    const Collator english("en_US");
    const Collator root("");
    std::mt19937 random(2026);
    for (const Collator* collator : {&english, &root}) {
        const std::string text = RandomText(random, 60000);
        FakeWindow window;
        window.text = text;
        RankingRun run(window, *collator);
        run.SetEventInterval(std::chrono::hours(1));
        run.Run();
        const std::vector<std::string> expected = KeyedRanking(text, *collator);
        ASSERT_GT(expected.size(), 5000u);  // many distinct words, or the test shows little
        EXPECT_EQ(window.Rows(), expected);
        EXPECT_EQ(window.caption, "words: " + std::to_string(CountWords(text)));
    }
}

}  // namespace
}  // namespace lexitally
