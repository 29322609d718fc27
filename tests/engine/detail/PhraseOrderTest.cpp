#include "detail/PhraseOrder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "PiecewiseRanking.h"
#include "RankingRun.h"
#include "ResultsTable.h"
#include "SlowUnicodeWords.h"
#include "SlowWordExtraction.h"
#include "TableChecks.h"

namespace lexitally::detail {
namespace {

using checks::RowOf;
using reference::SlowClassicWords;

// The phrases of `words` counted as the ranking counts them: the words'
// spellings numbered in `spellings`, each phrase as the tuple of its numbers.
void CountPhrases(const std::vector<std::string>& words, FrequencyTable& spellings, PhraseTable& phrases)
{
    std::uint64_t sequence = 0;
    for (const std::string& word : words)
        phrases.Add(spellings.Record(word, ++sequence));
    spellings.FinishCounting();
    phrases.FinishCounting();
}

bool RanksWordByWord(const std::string& locale, const std::vector<std::string>& words, std::size_t length)
{
    const Collator collator(locale);
    FrequencyTable spellings;
    PhraseTable phrases(length);
    CountPhrases(words, spellings, phrases);
    return RankPhrasesByWords(phrases, spellings, collator).has_value();
}

// Where phrases cannot be compared word by word, the joined texts are ranked
// instead: a word with a no-break space, whose primary weight is the space's,
// or too long for a sort key.
TEST(PhraseOrder, RanksWordByWordOnlyWhereTheJoinedTextsCompareSo)
{
    struct Case {
        const char* name;
        std::string locale;
        std::vector<std::string> words;
        bool wordByWord;
    };
    const std::vector<Case> cases = {
        {"plain words", "", {"the", "cat", "The", "Cat", "r\xC3\xA9sum\xC3\xA9", "resume"}, true},
        {"accents read backwards", "fr_CA", {"c\xC3\xB4te", "cot\xC3\xA9", "cote", "c\xC3\xB4t\xC3\xA9"}, true},
        {"no-break space",
         "",
         {"the",
          "a\xC2\xA0"
          "b",
          "cat"},
         false},
        {"tab", "", {"the", "a\tb", "cat"}, false},
        {"word of 64 KiB", "", {"the", std::string(64 * 1024, 'x'), "cat"}, false},
        {"word under 64 KiB", "", {"the", std::string(64 * 1024 - 1, 'x'), "cat"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RanksWordByWord(c.locale, c.words, 2), c.wordByWord);
    }
}

// Random texts of words that match or order only at the secondary level,
// case variants, combining marks (also at a word's start), contractions of
// some locales, words whose primary weights are prefixes of others', digits,
// bytes that are not UTF-8 and, in every other round, words that rule out
// ordering word by word: the same table as the joined texts ranked as words.
TEST(PhraseOrder, RanksPhrasesAsTheirJoinedTexts)
{
    const std::vector<std::string> parts = {"resume",
                                            "r\xC3\xA9sum\xC3\xA9",
                                            "re\xCC\x81sume\xCC\x81",
                                            "RESUME",
                                            "R\xC3\xA9sum\xC3\xA9",
                                            "the",
                                            "The",
                                            "them",
                                            "then",
                                            "theme",
                                            "a",
                                            "A",
                                            "ab",
                                            "abc",
                                            "don\xE2\x80\x99t",
                                            "e\xCC\x81",
                                            "\xCC\x81"
                                            "e",
                                            "\xCC\x81",
                                            "x1",
                                            "1x",
                                            "10",
                                            "9",
                                            "\xC3\x9F",
                                            "ss",
                                            "SS",
                                            "stra\xC3\x9F"
                                            "e",
                                            "strasse",
                                            "\xC4\xB1",
                                            "I",
                                            "i",
                                            "\xC4\xB0",
                                            "\xC3\xA5",
                                            "aa",
                                            "\xC3\xA4",
                                            "\xC3\xB6",
                                            "ue",
                                            "c\xC3\xB4te",
                                            "cot\xC3\xA9",
                                            "cote",
                                            "c\xC3\xB4t\xC3\xA9",
                                            "\xE0\xB9\x80\xE0\xB8\x81",
                                            "\xE0\xB9\x80",
                                            "\xE0\xB8\x81",
                                            "\xE0\xB8\x81\xE0\xB8\xB2",
                                            "\xE3\x82\xAB\xE3\x83\xBC",
                                            "\xE3\x83\xBC",
                                            "\xE3\x82\xAB",
                                            "x\xFFy",
                                            "\xC7\x86",
                                            "\xC7\x84",
                                            "ch",
                                            "Ch",
                                            "c",
                                            "h",
                                            "ll",
                                            "l",
                                            "x\xC2\xB4"};
    // The no-break space has the space's primary weight.
    const std::vector<std::string> breaking = {
        "a\xC2\xA0"
        "b",
        "\xC2\xA0"};
    const std::vector<std::string> locales = {"",      "de_DE", "fr_CA", "th_TH", "sv_SE",
                                              "tr_TR", "ja_JP", "da_DK", "cs_CZ"};
    std::mt19937 random(22);
    for (int round = 0; round < 24; ++round) {
        const std::string& locale = locales[round % locales.size()];
        const Collator collator(locale);
        std::string text;
        bool broken = false;
        const std::size_t words = 20 + random() % 400;
        for (std::size_t i = 0; i < words; ++i) {
            const bool breaks = round % 2 == 1 && random() % 50 == 0;
            broken = broken || breaks;
            text += (breaks ? breaking[random() % breaking.size()] : parts[random() % parts.size()]) + " ";
        }
        const std::vector<std::string> textWords = SlowClassicWords(text);
        for (std::size_t length = 2; length <= 4; ++length) {
            SCOPED_TRACE("round " + std::to_string(round) + ", locale " + locale + ", length " +
                         std::to_string(length));
            FrequencyTable joined;
            std::uint64_t sequence = 0;
            for (const std::string& phrase : reference::SlowPhrases({textWords}, length))
                joined.Record(phrase, ++sequence);
            joined.FinishCounting();
            ResultsTable expected;
            FillResultsTable(expected, joined, collator);

            PiecewiseRanking ranking(collator, 0, WordRule::Classic, length);
            ranking.Add(text);
            ResultsTable ranked;
            ranking.Finish(ranked, {.phrases = true});
            ASSERT_EQ(ranked.RowCount(), expected.RowCount());
            for (std::int64_t row = 0; row < expected.RowCount(); ++row)
                ASSERT_EQ(RowOf(ranked, row), RowOf(expected, row)) << "row " << row;
            // Taken word by word wherever the collation allows it (not Thai's,
            // which ignores spaces) and no word rules it out.
            EXPECT_EQ(RanksWordByWord(locale, textWords, length), collator.SpaceSeparatesWords() && !broken);
        }
    }
}

}  // namespace
}  // namespace lexitally::detail
