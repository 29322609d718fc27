// A text handed over in pieces must rank exactly as "Rank!" ranks it whole,
// wherever the pieces split it: inside a word, inside a UTF-8 character,
// between a separator and a word, or into empty pieces.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FakeWindow.h"
#include "PiecewiseRanking.h"
#include "RankingRun.h"
#include "WordExtraction.h"

namespace lexitally {
namespace {

using checks::RowOf;
using fakes::FakeWindow;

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
    for (const std::string_view piece : pieces)
        ranking.Add(piece);
    ranked.words = ranking.WordCount();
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

}  // namespace
}  // namespace lexitally
