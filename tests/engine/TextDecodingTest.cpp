// Texts in other encodings must give the UTF-8 of the same text, byte for
// byte, however the reading cuts them into pieces; what cannot be decoded
// becomes U+FFFD and is counted; the detector finds the encodings of
// ordinary prose.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "DecodeInBlocks.h"
#include "EncodedTexts.h"
#include "TextDecoder.h"
#include "TextDecoding.h"

namespace lexitally {
namespace {

using Rule = TextDecoding::Rule;
using Kind = TextDecoding::Rule::Kind;

using checks::Decoded;
using checks::DecodeInBlocks;

// Blocks of a few bytes cut every character somewhere; 4096 cuts few, and
// whole the text is one block.
constexpr std::size_t BlockSizes[] = {1, 2, 3, 4096, std::string_view::npos};

// The rule names the encoding, so a failure here points at the decoding and not at detection. A
// character lost at a block edge would change the text or raise the undecodable count; one-byte
// blocks put an edge inside every multi-byte character.
TEST(TextDecoding, GivesTheUtf8OfEveryProseInEveryEncodingInAnyBlocks)
{
    for (const encoded::Prose& prose : encoded::SampleProse()) {
        for (const std::string_view encoding : prose.encodings) {
            const std::string bytes = encoded::Encode(prose.utf8, encoding);
            for (const std::size_t blockSize : BlockSizes) {
                SCOPED_TRACE(std::string(prose.name) + " in " + std::string(encoding) + ", blocks of " +
                             std::to_string(blockSize));
                const Decoded decoded = DecodeInBlocks({Kind::Named, std::string(encoding)}, bytes, blockSize);
                // EXPECT_TRUE over == keeps a failure from printing both texts whole, as EXPECT_EQ
                // would.
                EXPECT_TRUE(decoded.utf8 == prose.utf8);
                EXPECT_EQ(decoded.undecodable, 0U);
            }
        }
    }
}

TEST(TextDecoding, AByteOrderMarkWinsOverEveryRule)
{
    // The two UTF-32 marks contain NULs, so they need an explicit length; a plain literal would
    // end at its first NUL. The UTF-32LE mark begins with the whole UTF-16LE mark, so FF FE alone
    // does not settle the encoding: with one-byte blocks the decoder must wait for what follows.
    const struct {
        std::string_view encoding;
        std::string mark;
    } marks[] = {
        {"UTF-8", "\xEF\xBB\xBF"},
        {"UTF-16LE", "\xFF\xFE"},
        {"UTF-16BE", "\xFE\xFF"},
        {"UTF-32LE", std::string("\xFF\xFE\0\0", 4)},
        {"UTF-32BE", std::string("\0\0\xFE\xFF", 4)},
    };
    // The default rule, a named encoding that contradicts the mark, and detection: the mark must
    // win over each.
    const Rule rules[] = {{}, {Kind::Named, "windows-1251"}, {Kind::Detected, "windows-1252"}};
    const encoded::Prose& prose = encoded::SampleProse().front();
    for (const auto& m : marks) {
        const std::string bytes = m.mark + encoded::Encode(prose.utf8, m.encoding);
        for (const Rule& rule : rules) {
            for (const std::size_t blockSize : BlockSizes) {
                SCOPED_TRACE(std::string(m.encoding) + " under rule " + std::to_string(static_cast<int>(rule.kind)) +
                             ", blocks of " + std::to_string(blockSize));
                const Decoded decoded = DecodeInBlocks(rule, bytes, blockSize);
                EXPECT_TRUE(decoded.utf8 == prose.utf8);
                EXPECT_EQ(decoded.encoding, m.encoding);
                EXPECT_EQ(decoded.undecodable, 0U);
            }
        }
    }
}

TEST(TextDecoding, DetectsTheEncodingOfOrdinaryProse)
{
    // For detection the second field is the encoding to fall back on.
    const Rule detect{Kind::Detected, "windows-1252"};
    for (const encoded::Prose& prose : encoded::SampleProse()) {
        SCOPED_TRACE(prose.name);
        const Decoded asUtf8 = DecodeInBlocks(detect, prose.utf8, 4096);
        EXPECT_EQ(asUtf8.encoding, "UTF-8");
        EXPECT_TRUE(asUtf8.utf8 == prose.utf8);
        for (const std::string_view encoding : prose.detectable) {
            SCOPED_TRACE(encoding);
            const Decoded decoded = DecodeInBlocks(detect, encoded::Encode(prose.utf8, encoding), 4096);
            // Without this check a text in windows-1252 could pass by falling back, with the
            // detector having decided nothing.
            EXPECT_FALSE(decoded.fellBack);
            // The detected name is only printed, not compared: a different encoding that gives the
            // same text passes.
            EXPECT_TRUE(decoded.utf8 == prose.utf8) << "read as " << decoded.encoding;
            EXPECT_EQ(decoded.undecodable, 0U);
        }
    }
}

TEST(TextDecoding, ReplacesAndCountsWhatCannotBeDecoded)
{
    // The undecodable field counts bytes, not replacement characters: E2 82 cut off by "z" becomes
    // one U+FFFD but counts 2, and the FF after it makes 3. The overlong and surrogate case gives
    // one U+FFFD for each of its 5 broken bytes. The default rule leaves broken bytes in the text
    // yet counts them: FF, C3 and E2 82 make 4.
    const struct {
        std::string_view what;
        Rule rule;
        std::string bytes;
        std::string utf8;
        std::uint64_t undecodable;
        std::string_view encoding;
    } cases[] = {
        {"a byte Windows-1253 leaves unassigned", {Kind::Named, "cp1253"}, "a\xFFz", "a\xEF\xBF\xBDz", 1, "cp1253"},
        {"a byte Shift_JIS leaves unassigned, which ICU would make U+001A",
         {Kind::Named, "shift_jis"},
         "a\xFFz",
         "a\xEF\xBF\xBDz",
         1,
         "shift_jis"},
        {"UTF-16 with an odd number of bytes",
         {Kind::Named, "UTF-16LE"},
         std::string("a\0b", 3),
         "a\xEF\xBF\xBD",
         1,
         "UTF-16LE"},
        {"a lone high surrogate in UTF-16 with a mark",
         {},
         std::string("\xFF\xFE\x3D\xD8x\0", 6),
         "\xEF\xBF\xBDx",
         2,
         "UTF-16LE"},
        {"a lone low surrogate in UTF-16BE",
         {Kind::Named, "UTF-16BE"},
         std::string("\xDC\x00\0y", 4),
         "\xEF\xBF\xBDy",
         2,
         "UTF-16BE"},
        {"UTF-32 above U+10FFFF",
         {Kind::Named, "UTF-32BE"},
         std::string("\0\x11\0\0\0\0\0z", 8),
         "\xEF\xBF\xBDz",
         4,
         "UTF-32BE"},
        {"UTF-8 named: a cut character and a byte never in UTF-8",
         {Kind::Named, "utf8"},
         "a\xE2\x82z\xFF",
         "a\xEF\xBF\xBDz\xEF\xBF\xBD",
         3,
         "utf8"},
        {"UTF-8 named: an overlong form and a surrogate",
         {Kind::Named, "UTF-8"},
         "\xC0\xAF.\xED\xA0\x80",
         "\xEF\xBF\xBD\xEF\xBF\xBD.\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         5,
         "UTF-8"},
        {"Shift_JIS cut at the end", {Kind::Named, "shift_jis"}, "ab\x82", "ab\xEF\xBF\xBD", 1, "shift_jis"},
        {"bytes that are not UTF-8, kept as they are", {}, "x\xFF x\xC3 \xE2\x82", "x\xFF x\xC3 \xE2\x82", 4, "UTF-8"},
        {"a UTF-8 mark left out, bytes after it kept", {}, "\xEF\xBB\xBFx\xFE", "x\xFE", 1, "UTF-8"},
    };
    for (const auto& c : cases) {
        for (const std::size_t blockSize : BlockSizes) {
            SCOPED_TRACE(std::string(c.what) + ", blocks of " + std::to_string(blockSize));
            const Decoded decoded = DecodeInBlocks(c.rule, c.bytes, blockSize);
            EXPECT_EQ(decoded.utf8, c.utf8);
            EXPECT_EQ(decoded.undecodable, c.undecodable);
            // A named encoding is reported as the rule spells it, such as "cp1253" or "utf8";
            // under the default rule it is the mark's encoding or UTF-8.
            EXPECT_EQ(decoded.encoding, c.encoding);
        }
    }
}

// UTF-8 is checked by our own code, which must find what ICU's converter
// finds: random texts of characters at the edges of each length, and of
// sequences that are cut, overlong, surrogates or beyond U+10FFFF.
// `bytes`, read as UTF-8 in blocks of every size, gives what ICU's own
// converter gives, and as many undecodable bytes.
void ExpectUtf8AsIcuDecodesIt(const std::string& bytes)
{
    std::string icuText;
    TextDecoder icu("UTF-8");
    const auto take = [&](std::string_view utf8) { icuText += utf8; };
    icu.Decode(bytes, take);
    icu.Finish(take);
    for (const std::size_t blockSize : BlockSizes) {
        SCOPED_TRACE(testing::PrintToString(bytes) + ", blocks of " + std::to_string(blockSize));
        const Decoded replaced = DecodeInBlocks({Kind::Named, "UTF-8"}, bytes, blockSize);
        EXPECT_EQ(replaced.utf8, icuText);
        EXPECT_EQ(replaced.undecodable, icu.UndecodableBytes());
        const Decoded kept = DecodeInBlocks({}, bytes, blockSize);
        EXPECT_EQ(kept.undecodable, icu.UndecodableBytes());
    }
}

TEST(TextDecoding, ChecksUtf8AsIcuDecodesIt)
{
    const std::string_view fragments[] = {
        "a",
        " ",
        "\r\n",
        "\xD0\xB6",
        "\xC2\x80",
        "\xDF\xBF",
        "\xC0\x80",
        "\xC1\xBF",
        "\xC3",
        "\xE0\xA0\x80",
        "\xE0\x9F\xBF",
        "\xE1\x80\x80",
        "\xEC\xBF\xBF",
        "\xED\x9F\xBF",
        "\xED\xA0\x80",
        "\xEE\x80\x80",
        "\xEF\xBF\xBF",
        "\xE2\x82",
        "\xE5",
        "\xF0\x90\x80\x80",
        "\xF0\x8F\xBF\xBF",
        "\xF3\xBF\xBF\xBF",
        "\xF4\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF0\x9F\x98",
        "\xF5",
        "\xFF",
        "\x80",
        "\xBF",
    };
    // Mostly the first six, so that long runs of ASCII and two-byte
    // characters come before what breaks them; in one text in four, runs of
    // a hundred bytes and more, which are checked 64 bytes at a time.
    constexpr std::size_t Plain = 6;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::size_t> pickPlain(0, Plain - 1);
    std::uniform_int_distribution<std::size_t> pickAny(0, std::size(fragments) - 1);
    for (int round = 0; round < 1000; ++round) {
        std::string bytes;
        const bool longRuns = round % 4 == 0;
        for (int i = random() % (longRuns ? 400 : 40); i >= 0; --i)
            bytes += fragments[random() % (longRuns ? 64 : 4) != 0 ? pickPlain(random) : pickAny(random)];
        ExpectUtf8AsIcuDecodesIt(bytes);
    }
}

// Long runs of two-byte characters and ASCII, checked many bytes at a time,
// with one flaw or one other character at every place of the first 130
// bytes: each is found where it is, whichever bytes it shares a step with.
TEST(TextDecoding, FindsEachFlawInALongRunWhereverItIs)
{
    const std::string_view inserts[] = {
        "\xE2\x82",          // a three-byte character cut short
        "\xE3\x81\x82",      // a whole one
        "\xC0\x80",          // an overlong form
        "\xC1\xBF",          // another
        "\x80",              // a trail with no lead
        "\xD0",              // a lead with no trail
        "\xF0\x9F\x98\x80",  // a four-byte character
        "\xFF",
    };
    // Periods of nine and seven bytes, so that the 64-byte steps end on every
    // byte of them: leads with bit 4 set and without (D0, DF; C2); and leads
    // without only (C3, C2), which differ from those of three-byte characters
    // (E2, E3) in bit 5 alone.
    const std::string_view periods[] = {
        "\xD0\xB6"
        "ab \xC2\x80\xDF\xBF",
        "\xC3\xA9"
        "ab \xC2\x80"};
    for (const std::string_view period : periods) {
        std::string run;
        while (run.size() < 300)
            run += period;
        for (const std::string_view insert : inserts) {
            for (std::size_t at = 0; at < 130; ++at) {
                std::string bytes = run;
                bytes.insert(at, insert);
                ExpectUtf8AsIcuDecodesIt(bytes);
            }
        }
    }
}

TEST(TextDecoding, FallsBackWhenTheDetectorCannotDecideAndReadsEmptyTexts)
{
    const Rule detect{Kind::Detected, "windows-1252"};
    // An empty text is reported as UTF-8, not as the fallback encoding.
    const Decoded empty = DecodeInBlocks(detect, "", 4096);
    EXPECT_EQ(empty.utf8, "");
    EXPECT_EQ(empty.encoding, "UTF-8");
    // Too short for the detector to tell anything; UTF-16 it might guess is
    // no answer for bytes without a NUL.
    const struct {
        std::string bytes;
        std::string utf8;
    } undecided[] = {
        {"a\x80", "a\xE2\x82\xAC"},
        {"d\xE9j\xE0 \x80", "d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC"},
        {"caf\xE9", "caf\xC3\xA9"},  // which the detector alone takes for UTF-8
    };
    // The expected texts are those of windows-1252: E9 becomes C3 A9, and 80 becomes the euro
    // sign, E2 82 AC, where ISO-8859-1 would give a control character.
    for (const auto& u : undecided) {
        const Decoded decoded = DecodeInBlocks(detect, u.bytes, 4096);
        EXPECT_TRUE(decoded.fellBack) << u.bytes;
        EXPECT_EQ(decoded.encoding, "windows-1252");
        EXPECT_EQ(decoded.utf8, u.utf8);
    }
    EXPECT_FALSE(DecodeInBlocks({}, "", 1).fellBack);
}

TEST(TextDecoder, KnowsTheNamesAndAliasesOfIcu)
{
    // Aliases and lower case are accepted: latin1 and ISO-8859-1 name one encoding, and utf-8 is
    // known as well. A name ICU does not have is refused, as is an empty one.
    for (const char* known : {"windows-1252", "cp1252", "latin1", "ISO-8859-1", "koi8-r", "windows-1251", "shift_jis",
                              "gb18030", "UTF-16LE", "utf-8"})
        EXPECT_TRUE(TextDecoder::IsKnownEncoding(known)) << known;
    for (const char* unknown : {"", "no-such-encoding", "auto", "UTF-9"})
        EXPECT_FALSE(TextDecoder::IsKnownEncoding(unknown)) << unknown;
}

}  // namespace
}  // namespace lexitally
