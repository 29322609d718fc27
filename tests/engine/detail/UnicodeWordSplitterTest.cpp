// Words by the Unicode rules, split by the fast path and ICU together and
// handed over in pieces, against ICU's word break iterator run over the whole
// text at once: random texts of many scripts, joiners between letters and
// between digits, marks, emoji, line breaks and bytes that are not UTF-8, in
// locales with and without dictionaries and tailorings.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "SlowUnicodeWords.h"
#include "detail/UnicodeWordSplitter.h"

namespace lexitally::detail {

namespace {

using reference::SlowUnicodeWords;

const std::vector<std::string>& Locales()
{
    static const std::vector<std::string> locales = {"",      "en_US", "fr_FR", "de_DE", "sv_SE", "fi_FI",
                                                     "ja_JP", "zh_CN", "th_TH", "he_IL", "ru_RU", "en_US_POSIX"};
    return locales;
}

// Pieces of text that meet each other at random: words, the characters that
// join them or not, and what the fast path must hand to ICU.
const std::vector<std::string>& Fragments()
{
    static const std::vector<std::string> fragments = {
        "don", "t", "Hello", "hello", "e", "mail", "l", "\xC3\xA9t\xC3\xA9", "aujourd", "hui", "U", "S", "A", "x", "Zz",
        "3", "14", "1", "000", "42", "a1", "9b",
        // joiners and punctuation
        "'", "\xE2\x80\x99", "\xE2\x80\x98", ".", ",", ";", ":", "-", "_", "\"", "!", "?", "(", ")", "@", "#", "/",
        "\xE2\x80\x94", "\xE2\x80\xA6", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xC2\xB7", "\xCE\x87", "\xD7\xB4", "\xD8\x8C",
        "\xCD\xBE",
        // spaces and line breaks
        " ", "  ", "\t", "\r\n", "\n", "\r", "\x0B", "\xC2\x85", "\xC2\xA0", "\xE2\x80\xA8", "\xE3\x80\x80",
        // other scripts
        "\xD0\x94\xD0\xBE\xD0\xBC", "\xD0\xBA\xD0\xBE\xD1\x82", "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA6\xD7\x94", "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8", "\xD9\xA3\xD9\xA4",
        "\xEF\xBC\x91\xEF\xBC\x92", "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x82\xBF\xE3\x83\xAF\xE3\x83\xBC",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE3\x81\xB2\xE3\x82\x89\xE3\x81\x8C\xE3\x81\xAA",
        "\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A", "\xEF\xBD\xB6\xEF\xBE\x80", "\xE3\x80\x82",
        "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2",
        "\xE1\x9E\x97\xE1\x9E\xB6\xE1\x9E\x9F\xE1\x9E\xB6",
        // marks, joiners, format characters
        "\xCC\x81", "\xD2\x83", "\xE2\x80\x8D", "\xE2\x80\x8C", "\xC2\xAD", "\xEF\xB8\x8F", "\xE2\x83\xA3",
        // emoji and symbols
        "\xF0\x9F\x98\x80", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
        "\xC2\xA9", "\xC2\xAE", "\xC3\x97", "\xC2\xB5", "\xC2\xAA",
        // not UTF-8: a stray byte, cut characters, an encoded surrogate, an overlong form
        "\xFF", "\x80", "\xC3", "\xE2\x80", "\xED\xA0\x80", "\xC0\xAF", "\xF0\x9F\x98"};
    return fragments;
}

std::string RandomText(std::mt19937& random, std::size_t fragments)
{
    const std::vector<std::string>& all = Fragments();
    std::string text;
    for (std::size_t i = 0; i < fragments; ++i)
        text += all[random() % all.size()];
    return text;
}

std::string Shown(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

// The words of `text` given in pieces of the sizes in turn.
std::vector<std::string> Split(UnicodeWordSplitter& splitter, std::string_view text,
                               const std::vector<std::size_t>& sizes)
{
    std::vector<std::string> words;
    const auto take = [&](std::string_view word, const char*) { words.emplace_back(word); };
    for (std::size_t i = 0; !text.empty(); ++i) {
        const std::size_t size = std::min(sizes[i % sizes.size()], text.size());
        splitter.Add(text.substr(0, size), take);
        text.remove_prefix(size);
    }
    splitter.Finish(take);
    return words;
}

TEST(UnicodeWordSplitter, TheFastPathHoldsForTheCommonLocales)
{
    // Else the random texts below would check ICU against itself.
    for (const std::string& locale : Locales()) {
        if (locale != "en_US_POSIX") {
            EXPECT_TRUE(UnicodeWordSplitter(locale).HasFastPath()) << locale;
        }
    }
}

TEST(UnicodeWordSplitter, SplitsRandomTextsAsIcuDoesWholeInAnyPieces)
{
    std::mt19937 random(20261214);
    for (const std::string& locale : Locales()) {
        UnicodeWordSplitter splitter(locale);
        for (int round = 0; round < 400; ++round) {
            const std::string text = RandomText(random, 1 + random() % 40);
            const std::vector<std::string> expected = SlowUnicodeWords(text, locale);
            const std::vector<std::vector<std::size_t>> cuts = {
                {text.size() + 1}, {1}, {1 + random() % 7, 1 + random() % 3}, {2, 3, 5}};
            for (const std::vector<std::size_t>& sizes : cuts) {
                ASSERT_EQ(Split(splitter, text, sizes), expected)
                    << "locale '" << locale << "', text \"" << Shown(text) << "\", first piece " << sizes[0];
            }
        }
    }
}

TEST(UnicodeWordSplitter, SplitsTheCasesUsersNameAsExpected)
{
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"don't l'\xC3\xA9t\xC3\xA9 aujourd\xE2\x80\x99hui",
         {"don't", "l'\xC3\xA9t\xC3\xA9", "aujourd\xE2\x80\x99hui"}},
        {"e-mail", {"e", "mail"}},
        {"\xE2\x80\x9CHello, hello! HELLO\xE2\x80\x9D \xE2\x80\x94 !!!", {"Hello", "hello", "HELLO"}},
        {"3.14 1,000.5 U.S.A. a.1", {"3.14", "1,000.5", "U.S.A", "a", "1"}},
        {"\xF0\x9F\x98\x80 \xC2\xA9 x", {"x"}},
        {"caf\x65\xCC\x81 na\xC3\xAFve", {"caf\x65\xCC\x81", "na\xC3\xAFve"}},
        {"x\xFFy \xC3", {"x", "y"}},
    };
    for (const Case& c : cases) {
        UnicodeWordSplitter splitter("en_US");
        EXPECT_EQ(Split(splitter, c.text, {c.text.size() + 1}), c.words) << Shown(c.text);
        EXPECT_EQ(Split(splitter, c.text, {1}), c.words) << Shown(c.text);
    }
}

TEST(UnicodeWordSplitter, LongStretchesComeOutAsWhole)
{
    // Longer than a block and than what is held before a cut: one long word,
    // and a Chinese text with no ASCII at all.
    const std::string longWord(3 * UnicodeWordSplitter::MaxHeld, 'a');
    std::string chinese;
    while (chinese.size() < 3 * UnicodeWordSplitter::MaxHeld)
        chinese += "\xE4\xB8\x9C\xE4\xBA\xAC\xE5\xA1\x94\xE5\x88\xB0\xE4\xBA\x86\xE3\x80\x82";
    for (const std::string* text : std::vector<const std::string*>{&longWord, &chinese}) {
        UnicodeWordSplitter splitter("zh_CN");
        EXPECT_EQ(Split(splitter, *text, {128 * 1024}), SlowUnicodeWords(*text, "zh_CN"));
    }
}

}  // namespace
}  // namespace lexitally::detail
