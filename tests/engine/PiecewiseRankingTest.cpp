// A text handed over in pieces must rank exactly as "Rank!" ranks it whole,
// wherever the pieces split it: inside a word, inside a UTF-8 character,
// between a separator and a word, or into empty pieces.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FakeWindow.h"
#include "PiecewiseRanking.h"
#include "PiecewiseWordCount.h"
#include "RankingRun.h"
#include "SlowUnicodeWords.h"
#include "SlowWordExtraction.h"
#include "StopWords.h"
#include "detail/WordExtraction.h"

namespace lexitally {

using detail::CountWords;
using detail::FrequencyTable;

namespace {

using checks::RowOf;
using fakes::FakeWindow;
using reference::SlowClassicWords;

const Collator& English()
{
    static const Collator collator("en_US");
    return collator;
}

struct Ranked {
    ResultsTable table;
    std::int64_t words = 0;
    bool filled = false;
};

Ranked InPieces(const std::vector<std::string_view>& pieces)
{
    Ranked ranked;
    PiecewiseRanking ranking(English(), 16);
    PiecewiseWordCount words;
    for (const std::string_view piece : pieces) {
        ranking.Add(piece);
        words.Add(piece);
    }
    ranked.words = words.Count();
    ranked.filled = ranking.Finish(ranked.table);
    return ranked;
}

std::vector<std::string_view> Cut(std::string_view text, const std::vector<std::size_t>& sizes)
{
    std::vector<std::string_view> pieces;
    for (std::size_t i = 0; !text.empty(); ++i) {
        const std::size_t size = std::min(sizes[i % sizes.size()], text.size());
        pieces.push_back(text.substr(0, size));
        text.remove_prefix(size);
    }
    return pieces;
}

void ExpectSameAsTheRun(const std::string& text, const std::vector<std::string_view>& pieces)
{
    FakeWindow window;
    window.text = text;
    RankingRun run(window, English());
    run.Run();
    const Ranked ranked = InPieces(pieces);

    EXPECT_EQ(ranked.filled, !text.empty());
    EXPECT_EQ(ranked.words, CountWords(text));
    if (!text.empty()) {
        EXPECT_EQ(window.caption, "words: " + std::to_string(ranked.words));
    }
    ASSERT_EQ(ranked.table.RowCount(), window.table.RowCount());
    for (std::int64_t row = 0; row < window.table.RowCount(); ++row)
        ASSERT_EQ(RowOf(ranked.table, row), RowOf(window.table, row)) << "row " << row;
}

// Short texts cut at every place into two pieces, and into single bytes.
TEST(PiecewiseRanking, RanksAsTheWholeTextWhereverItIsCut)
{
    const std::string texts[] = {
        "",
        "b a b c a b",
        "  ,,\r\n\t",                                                 // delimiters only: a header and no words
        "a,b a;b",                                                    // delimiters that do not separate counted words
        "The the THE\r\nend",                                         // spellings of one word, the latest kept
        "x! \xD0\x94\xD0\xB0 \xD0\xB4\xD0\xB0 da\xCC\x81 d\xC3\xA1",  // UTF-8 cut inside a character
        "word",                                                       // the text ends in a word
        "\r\n \r\nz",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        ExpectSameAsTheRun(text, {text});
        ExpectSameAsTheRun(text, Cut(text, {1}));
        for (std::size_t at = 0; at <= text.size(); ++at)
            ExpectSameAsTheRun(text, {std::string_view(text).substr(0, at), {}, std::string_view(text).substr(at)});
    }
}

// A longer text with case variants, Cyrillic, long words and runs of
// delimiters, in pieces of uneven sizes: small ones that split nearly every
// word, and a word that spans many pieces.
TEST(PiecewiseRanking, RanksALongTextInUnevenPieces)
{
    const std::vector<std::string> parts = {"Alpha",
                                            "alpha",
                                            "BETA",
                                            "\xD0\xB3\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0",
                                            "\xD0\x93\xD0\x90\xD0\x9C\xD0\x9C\xD0\x90",
                                            "x!",
                                            "d\xC3\xA9j\xC3\xA0",
                                            std::string(300, 'q')};
    const std::vector<std::string> gaps = {" ", "\r\n", ", ", "...", "\t", " - "};
    std::mt19937 random(7);
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += parts[random() % parts.size()] + gaps[random() % gaps.size()];
    text += "last";

    for (const std::vector<std::size_t>& sizes :
         {std::vector<std::size_t>{3}, {1, 0, 2, 7, 64}, {65536}, {4096, 5, 301}}) {
        SCOPED_TRACE(testing::PrintToString(sizes));
        ExpectSameAsTheRun(text, Cut(text, sizes));
    }
}

// Words longer than a piece, some of them over and over and one of them last:
// they are counted without the pieces' copies going astray. Words of
// megabytes outgrow the heap block they start in.
TEST(PiecewiseRanking, CountsWordsLongerThanAPiece)
{
    const std::string w(70000, 'w');
    const std::string upper(70000, 'W');
    const std::string megabytes(3'000'000, 'm');
    const std::string upperMegabytes(3'000'000, 'M');
    for (const std::string& text :
         {w + " a " + w + "\r\n" + upper + " b " + std::string(90000, 'q') + " a " + w + "q",
          megabytes + " a " + w + " " + upperMegabytes + " " + megabytes + "\xC3\xA9 " + upperMegabytes}) {
        for (const std::vector<std::size_t>& sizes : {std::vector<std::size_t>{4096, 1, 65536}, {200000}, {7}}) {
            SCOPED_TRACE(testing::PrintToString(sizes));
            ExpectSameAsTheRun(text, Cut(text, sizes));
        }
    }
}

// Words by either rule, runs of 1 to 4 of them, stop words and a frequency
// floor, over files handed over in pieces: the same table as the reference's
// phrases of the reference's words of each file, counted one by one and
// filtered before they are ranked.
TEST(PiecewiseRanking, RanksPhrasesOfWordsOfEachFileAsTheReference)
{
    const std::vector<std::string> parts = {"The",
                                            "the",
                                            "cat",
                                            "don't",
                                            "Don\xE2\x80\x99t",
                                            "3.14",
                                            "e-mail",
                                            "\xD0\x94\xD0\xBE\xD0\xBC",
                                            "\xD0\xB4\xD0\xBE\xD0\xBC",
                                            "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x82\xBF\xE3\x83\xAF\xE3\x83\xBC",
                                            "\xF0\x9F\x98\x80",
                                            "x\xFFy",
                                            "caf\x65\xCC\x81"};
    const std::vector<std::string> gaps = {" ", "\r\n", ", ", ". ", "", "!"};
    StopWords stopWords(English());
    stopWords.Add("the");
    stopWords.Add("don't");
    std::mt19937 random(22);
    for (int round = 0; round < 60; ++round) {
        std::vector<std::string> files(1 + random() % 3);
        for (std::string& file : files) {
            const std::size_t words = random() % 300;
            for (std::size_t i = 0; i < words; ++i)
                file += parts[random() % parts.size()] + gaps[random() % gaps.size()];
        }
        for (const WordRule rule : {WordRule::Classic, WordRule::Unicode}) {
            std::vector<std::vector<std::string>> words;
            for (const std::string& file : files)
                words.push_back(rule == WordRule::Unicode ? reference::SlowUnicodeWords(file, English().LocaleId())
                                                          : SlowClassicWords(file));
            for (std::size_t length = 1; length <= 4; ++length) {
                const bool withStopWords = round % 2 == 1;
                const std::int64_t minCount = 1 + round % 3;
                SCOPED_TRACE("round " + std::to_string(round) + ", rule " + std::to_string(static_cast<int>(rule)) +
                             ", length " + std::to_string(length));

                FrequencyTable counts;
                std::uint64_t sequence = 0;
                for (const std::string& phrase : reference::SlowPhrases(words, length)) {
                    bool stopped = false;
                    std::size_t from = 0;
                    for (std::size_t space = 0; space != std::string::npos; from = space + 1) {
                        space = phrase.find(' ', from);
                        stopped = stopped || (withStopWords && stopWords.Contains(phrase.substr(from, space - from)));
                    }
                    if (!stopped)
                        counts.Record(phrase, ++sequence);
                }
                counts.FinishCounting();
                ResultsTable expected;
                FillResultsTable(expected, counts, English(), {.minCount = minCount});

                PiecewiseRanking ranking(English(), 0, rule, length);
                for (std::size_t k = 0; k < files.size(); ++k) {
                    if (k > 0) {
                        ranking.EndOfFile();
                        ranking.Add("\r\n");
                    }
                    for (const std::string_view piece : Cut(files[k], {1 + random() % 50, 1 + random() % 5}))
                        ranking.Add(piece);
                }
                ResultsTable ranked;
                if (files.size() == 1 && files[0].empty())
                    continue;  // as in the window: the table is left as it was
                ranking.Finish(
                    ranked,
                    {.stopWords = withStopWords ? &stopWords : nullptr, .minCount = minCount, .phrases = length > 1});
                ASSERT_EQ(ranked.RowCount(), expected.RowCount());
                for (std::int64_t row = 0; row < expected.RowCount(); ++row)
                    ASSERT_EQ(RowOf(ranked, row), RowOf(expected, row)) << "row " << row;
            }
        }
    }
}

}  // namespace
}  // namespace lexitally
