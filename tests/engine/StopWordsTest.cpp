// Stop words are read by the word rules and matched exactly as the ranking
// matches words: the byte-class shortcut must agree with the collator.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Collator.h"
#include "StopWords.h"

namespace lexitally {
namespace {

// The list whole, and as a stream cut anywhere: in two pieces at every
// byte, and one byte at a time.
TEST(StopWords, ReadsWordsBetweenDelimitersAndSkipsComments)
{
    const Collator collator("C");
    const std::string list = "the,a\n# comment words\r\nOf#x y\rz\t\"quoted\" don't #";
    std::vector<std::vector<std::string>> cuts = {{list}};
    for (std::size_t at = 0; at <= list.size(); ++at)
        cuts.push_back({list.substr(0, at), list.substr(at)});
    cuts.emplace_back();
    for (const char byte : list)
        cuts.back().emplace_back(1, byte);
    for (const std::vector<std::string>& pieces : cuts) {
        SCOPED_TRACE(pieces.size() == 2 ? "cut before byte " + std::to_string(pieces[0].size())
                                        : std::to_string(pieces.size()) + " pieces");
        StopWords stopWords(collator);
        if (pieces.size() == 1) {
            stopWords.AddFrom(pieces[0]);
        } else {
            for (const std::string& piece : pieces)
                stopWords.AddPiece(piece);
            stopWords.EndPieces();
        }
        for (const char* word : {"the", "A", "of", "z", "quoted", "don", "t"})
            EXPECT_TRUE(stopWords.Contains(word)) << word;
        for (const char* word : {"comment", "words", "x", "y", "#", "", "don't", "th", "he", "quote", "uoted"})
            EXPECT_FALSE(stopWords.Contains(word)) << word;
    }
}

TEST(StopWords, MatchesAsTheCollatorMatchesWords)
{
    // Plain ASCII stop words only (where the byte classes decide alone), and
    // with others among them; words in several scripts, cases and accents,
    // a ligature, bytes that are not UTF-8, and characters without weight.
    const std::vector<std::vector<std::string>> lists = {
        {"the", "aa", "i", "of"},
        {"the", "caf\xC3\xA9", "\xEF\xAC\x81sh", "aa", "\xC4\xB1", "x\xFF", "\xD0\xB4\xD0\xB0"},
    };
    const std::vector<std::string> words = {
        "THE",         "the",      "th\xC3\xA9",
        "The\x01",     "cafe",     "CAF\xC3\x89",
        "caf\xC3\xA9", "fish",     "\xEF\xAC\x81sh",
        "AA",          "Aa",       "\xC3\xA5",
        "\xC3\x85",    "I",        "i",
        "\xC4\xB1",    "\xC4\xB0", "x\xFF",
        "X\xFF",       "x\xFE",    "\xD0\x94\xD0\x90",
        "\xD0\xB4",    "of",       "OF",
        "off",         "",
    };
    for (const char* locale : {"C", "sv_SE", "da_DK", "tr_TR", "de_DE", "ja_JP"}) {
        const Collator collator(locale);
        for (const std::vector<std::string>& list : lists) {
            StopWords stopWords(collator);
            for (const std::string& stop : list)
                stopWords.Add(stop);
            for (const std::string& word : words) {
                bool expected = false;
                for (const std::string& stop : list)
                    expected |= collator.Compare(word, stop) == 0;
                EXPECT_EQ(stopWords.Contains(word), expected)
                    << locale << ", " << list.size() << " stop words: " << word;
            }
        }
    }
    // The cases above that decide: case ignored, accents kept.
    const Collator root("C");
    StopWords stopWords(root);
    stopWords.Add("Caf\xC3\xA9");
    EXPECT_TRUE(stopWords.Contains("CAF\xC3\x89"));
    EXPECT_FALSE(stopWords.Contains("cafe"));
}

}  // namespace
}  // namespace lexitally
