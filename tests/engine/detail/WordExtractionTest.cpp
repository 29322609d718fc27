/*
 * Checks word counting, word lookup by number, the scanner and the 64-byte block masks, first on
 * fixed cases and then against slow versions that go byte by byte. Counting and extraction follow
 * different rules: a count changes only at spaces, carriage returns and line feeds, while words
 * are cut at each byte set in WordDelimiters, so the two numbers often differ for one text. The
 * slow extraction reads WordDelimiters itself, and a separate test therefore pins that table's
 * contents.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "WordAt.h"
#include "detail/ByteClasses.h"
#include "detail/WordExtraction.h"
#include "detail/WordScanner.h"

namespace lexitally::detail {

namespace {

struct ExtractionCase {
    const char* name;
    std::string text;
    // What CountWords gives, which need not be the size of words: "don't stop" counts 2 but yields
    // three words, and "!!! ?" counts 2 but yields one.
    std::int64_t count;
    std::vector<std::string> words;
};

const std::vector<ExtractionCase> Cases = {
    {"empty", "", 0, {}},
    {"three spaces", "   ", 1, {}},
    {"hello world", "Hello, world!", 2, {"Hello", "world!"}},
    {"apostrophe", "don't stop", 2, {"don", "t", "stop"}},
    {"tab", "a\tb", 1, {"a", "b"}},
    {"leading spaces", "  leading", 2, {"leading"}},
    {"trailing spaces", "trailing  ", 1, {"trailing"}},
    {"equals", "x=y", 1, {"x", "y"}},
    {"crlf lines", "one\r\ntwo\r\n", 2, {"one", "two"}},
    {"punctuation", "e-mail 3.14 snake_case", 3, {"e", "mail", "3", "14", "snake", "case"}},
    {"c plus plus", "C++ & C#", 3, {"C", "C"}},
    {"ampersand", "AT&T", 1, {"AT", "T"}},
    {"exclamations", "!!! ?", 2, {"!!!"}},
    {"utf8 letters", "na\xC3\xAFve caf\xC3\xA9", 2, {"na\xC3\xAFve", "caf\xC3\xA9"}},
    {"typographic quotes", "\xE2\x80\x9Cquoted\xE2\x80\x9D", 1, {"\xE2\x80\x9Cquoted\xE2\x80\x9D"}},
    {"vertical tab",
     std::string("a\x0B"
                 "b"),
     1,
     {std::string("a\x0B"
                  "b")}},
    {"no-break space is a word byte",
     "a\xC2\xA0"
     "b c",
     2,
     {"a\xC2\xA0"
      "b",
      "c"}},
    {"control and high bytes", std::string("\x01\x7F\xFF", 3), 1, {std::string("\x01\x7F\xFF", 3)}},
};

TEST(WordExtraction, CasesGiveTheirCountsAndWords)
{
    for (const ExtractionCase& c : Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountWords(c.text), c.count);
        for (std::size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(WordAt(c.text, static_cast<std::uint16_t>(i + 1)), c.words[i]) << "word " << i + 1;
        // Numbers start at 1, so both the number after the last word and 0 must give an empty
        // string.
        EXPECT_EQ(WordAt(c.text, static_cast<std::uint16_t>(c.words.size() + 1)), "");
        EXPECT_EQ(WordAt(c.text, 0), "");
    }
}

TEST(WordExtraction, DelimiterSetIsExactlyTheListedBytes)
{
    std::string delimiters;
    // Going up in byte order makes the collected string sorted, so the expected literal must list
    // its bytes in ascending order too.
    for (int b = 0; b < 256; ++b)
        if (WordDelimiters[static_cast<std::size_t>(b)])
            delimiters.push_back(static_cast<char>(b));
    EXPECT_EQ(delimiters, "\t\n\r \"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
}

TEST(WordExtraction, Index65535IsReachableAndZeroIsNot)
{
    std::string text;
    for (int i = 1; i <= 65536; ++i)
        text += "w" + std::to_string(i) + " ";
    EXPECT_EQ(WordAt(text, 65535), "w65535");
    // The cast wraps 65536 to 0, so this asks for word 0; LocateWord below takes the number
    // unwrapped and finds the six bytes of "w65536".
    EXPECT_EQ(WordAt(text, static_cast<std::uint16_t>(65536)), "");
    EXPECT_EQ(LocateWord(text, 65536).end - LocateWord(text, 65536).begin, 6u);
}

// Direct transcriptions of the two rules, one byte at a time.
std::int64_t CountWordsByTheRule(std::string_view text)
{
    if (text.empty())
        return 0;
    // Any text that is not empty starts at 1, even one of spaces only. In "  leading" the l
    // follows a separator and raises the count to 2, while separators at the end add nothing.
    std::int64_t count = 1;
    bool flag = false;
    // Set when the previous byte was a separator, so a run of them, such as "\r\n", adds one at
    // most.
    for (unsigned char b : text) {
        const bool separator = b == ' ' || b == '\r' || b == '\n';
        if (flag && !separator)
            ++count;
        flag = separator;
    }
    return count;
}

std::vector<std::string> WordsByTheRule(std::string_view text)
{
    std::vector<std::string> words;
    std::string current;
    // Unsigned, so that bytes from 0x80 up index the table at 128 to 255 and not below zero.
    for (unsigned char b : text) {
        if (WordDelimiters[b]) {
            // Neighbouring delimiters and those at the start produce no empty words.
            if (!current.empty())
                words.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(b));
        }
    }
    // A last word with no delimiter after it is still pending here.
    if (!current.empty())
        words.push_back(current);
    return words;
}

// Random texts long enough to cross the 64-byte blocks of the fast paths,
// over an alphabet rich in delimiters and separators.
TEST(WordExtraction, FastPathsAgreeWithTheRulesOnRandomBytes)
{
    std::mt19937 random(20261214);
    // The literal has 16 characters; the length of 17 takes in its terminating NUL, so zero bytes
    // occur in the texts too.
    const std::string alphabet = std::string("ab!- \r\n\t=.\x01\x0B\xC3\xA9\x7F\xFF", 17);
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 300, ' ');
        const bool anyByte = round % 4 == 0;
        for (char& c : text)
            c = anyByte ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_EQ(CountWords(text), CountWordsByTheRule(text));

        const std::vector<std::string> expected = WordsByTheRule(text);
        std::vector<std::string> scanned;
        WordScanner scanner(text);
        // An empty span marks the end of the text.
        for (WordSpan span = scanner.Next(); !span.empty(); span = scanner.Next())
            scanned.emplace_back(text.substr(span.begin, span.end - span.begin));
        ASSERT_EQ(scanned, expected);
        // Resuming at a word's start finds the rest.
        if (expected.size() > 2) {
            // The resumed scanner must report positions in the whole text, not relative to where
            // it started.
            const WordSpan third = LocateWord(text, 3);
            WordScanner resumed(text, third.begin);
            EXPECT_EQ(resumed.Next().begin, third.begin);
        }
        for (std::size_t i = 0; i < expected.size() && i < 20; ++i)
            ASSERT_EQ(WordAt(text, static_cast<std::uint16_t>(i + 1)), expected[i]);
        ASSERT_EQ(WordAt(text, static_cast<std::uint16_t>(expected.size() + 1)), "");
    }
}

// The scanners classify 64 bytes at a time (by SSE2 ranges where there is
// SSE2); every byte value, at every place of a block, must come out as the
// tables say.
TEST(ByteClasses, BlockMasksAgreeWithTheTablesForEveryByteAtEveryPlace)
{
    unsigned char block[64];
    for (int first = 0; first < 256; ++first) {
        std::uint64_t delimiters = 0, separators = 0;
        for (int i = 0; i < 64; ++i) {
            // The values wrap after 255, so over the 256 blocks each byte value visits each place
            // once: byte 32 stands at place 63 when first is 225, as 288 % 256 is 32.
            block[i] = static_cast<unsigned char>((first + i) % 256);
            // Bit i stands for block[i]; the value is widened to 64 bits before the shift because
            // i reaches 63.
            delimiters |= std::uint64_t{WordDelimiters[block[i]]} << i;
            separators |= std::uint64_t{IsCountSeparator(block[i])} << i;
        }
        SCOPED_TRACE("block starting with byte " + std::to_string(first));
        EXPECT_EQ(byteclasses::Delimiters64(block), delimiters);
        EXPECT_EQ(byteclasses::Separators64(block), separators);
    }
}

}  // namespace
}  // namespace lexitally::detail
