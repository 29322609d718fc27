#include "Utf8Validator.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lexitally {
namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

enum class Verdict { Character, Undecodable, Unfinished };

struct Sequence {
    Verdict verdict;
    std::size_t length;  // of the character, or of the undecodable part
};

// The sequence at the start of `p` (n ≥ 1 bytes), by the table of well-formed
// UTF-8 byte sequences of the Unicode standard (no overlong forms, no
// surrogates, nothing above U+10FFFF).
Sequence SequenceAt(const unsigned char* p, std::size_t n)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return {Verdict::Character, 1};
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {Verdict::Undecodable, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == n)
            return {Verdict::Unfinished, i};
        if (p[i] < low || p[i] > high)
            return {Verdict::Undecodable, i};
        low = 0x80;
        high = 0xBF;
    }
    return {Verdict::Character, length};
}

// Whether `byte` begins no well-formed sequence: a trail byte, or a lead that
// would make an overlong form (C0, C1) or go beyond U+10FFFF (F5 to FF).
bool CannotBegin(unsigned char byte) { return (byte >= 0x80 && byte < 0xC2) || byte >= 0xF5; }

// The length of the ASCII run at the start of [p, end), eight bytes at a time.
std::size_t AsciiRun(const unsigned char* p, const unsigned char* end)
{
    const unsigned char* q = p;
    while (end - q >= 8) {
        std::uint64_t word;
        std::memcpy(&word, q, sizeof word);
        if ((word & 0x8080808080808080U) != 0)
            break;
        q += 8;
    }
    while (q < end && *q < 0x80)
        ++q;
    return static_cast<std::size_t>(q - p);
}

// Whether bytes given as masks of one bit per byte, `step` bits apart (the
// lowest for the first byte), are two-byte characters mixed with ASCII: each
// trail follows a lead, each lead comes before a trail, and no lead would
// make an overlong form. `leadPending`: whether the byte before them was a
// lead; then whether their last one is.
bool TwoByteRulesHold(std::uint64_t nonAscii, std::uint64_t bit6, std::uint64_t bit5, std::uint64_t overlong, int step,
                      std::uint64_t& leadPending)
{
    const std::uint64_t trail = nonAscii & ~bit6;        // 10xxxxxx
    const std::uint64_t lead = nonAscii & bit6 & ~bit5;  // 110xxxxx
    if ((trail | lead) != nonAscii || trail != (lead << step | leadPending << (step - 1)) || (lead & overlong) != 0)
        return false;
    leadPending = lead >> 63;
    return true;
}

// The length of the run of well-formed two-byte characters mixed with ASCII
// at the start of [p, end), eight bytes at a time and without a branch per
// character: the Latin, Greek, Cyrillic, Hebrew and Arabic alphabets switch
// between the two at every space, which would keep a branch mispredicted.
// It ends before eight bytes of ASCII, which AsciiRun() takes faster.
std::size_t ShortCharacterRun(const unsigned char* p, const unsigned char* end)
{
    constexpr std::uint64_t High = 0x8080808080808080U;  // bit 7 of each byte
    const unsigned char* q = p;
    // Whether the last byte taken is a lead, whose trail must begin the next
    // eight bytes. Carried rather than stepped back over, so that where each
    // eight bytes are read does not wait on the test of the eight before
    // (whole process in turns, 61 pairs: ru in 0.975 of the wall time; a
    // word of 128 MB of "é" in 0.54 s against 0.63).
    std::uint64_t leadPending = 0;
    const auto takeEight = [&] {
        std::uint64_t word;
        std::memcpy(&word, q, sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);  // byte i in bits 8i to 8i + 7
        const std::uint64_t nonAscii = word & High;
        if (nonAscii == 0)
            return false;
        // C0 and C1 would be overlong forms: a lead needs one of bits 1 to 4.
        const std::uint64_t notOverlong = ((word & 0x1E1E1E1E1E1E1E1EU) + 0x7F7F7F7F7F7F7F7FU) & High;
        if (!TwoByteRulesHold(nonAscii, (word << 1) & High, (word << 2) & High, ~notOverlong, 8, leadPending))
            return false;
        q += 8;
        return true;
    };
    if (end - q < 8 || !takeEight())
        return 0;
#if defined(__SSE2__)
    // Once eight bytes passed, 64 at a time, a bit per byte, while all of them
    // pass; a text of three-byte characters, whose first eight fail, pays
    // nothing for them (whole process in turns against eight at a time, 41
    // pairs, medians: a word of 128 MB of "é" in 0.906x the wall time, ru
    // 0.984x, 3 MB of Japanese kana 0.996x).
    while (end - q >= 64) {
        std::uint64_t nonAscii = 0;
        std::uint64_t bit6 = 0;
        std::uint64_t bit5 = 0;
        std::uint64_t noBit1To4 = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * i));
            const auto mask = [&](__m128i bits) {
                return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(bits))} << (16 * i);
            };
            nonAscii |= mask(v);
            bit6 |= mask(_mm_slli_epi16(v, 1));
            bit5 |= mask(_mm_slli_epi16(v, 2));
            noBit1To4 |= mask(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(0x1E)), _mm_setzero_si128()));
        }
        if (nonAscii == 0 || !TwoByteRulesHold(nonAscii, bit6, bit5, noBit1To4, 1, leadPending))
            break;
        q += 64;
    }
#endif
    while (end - q >= 8 && takeEight()) {}
    return static_cast<std::size_t>(q - p) - leadPending;  // a lead whose trail was not seen is not in it
}

// The well-formed characters from `p` on, up to the first byte that does not
// begin one, or `end`. Runs of ASCII, and of two-byte characters mixed with
// ASCII, go eight bytes at a time; other characters one at a time,
// three-byte ones (Chinese, Japanese, Korean and most other scripts) with one
// test each, the rest through SequenceAt(): four-byte characters, and the
// leads E0 and ED, whose second byte has a narrower range.
const unsigned char* WellFormedEnd(const unsigned char* p, const unsigned char* end)
{
    const auto isTrail = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    while (p < end) {
        p += AsciiRun(p, end);
        p += ShortCharacterRun(p, end);
        if (p == end)
            break;
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
        } else if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && isTrail(p[1])) {
            p += 2;
        } else if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && end - p >= 3 && isTrail(p[1]) && isTrail(p[2])) {
            p += 3;
        } else {
            const Sequence s = SequenceAt(p, static_cast<std::size_t>(end - p));
            if (s.verdict != Verdict::Character)
                return p;
            p += s.length;
        }
    }
    return p;
}

}  // namespace

bool Utf8Validator::IsValid(std::string_view bytes, bool complete)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        p = WellFormedEnd(p, end);
        if (p == end)
            break;
        const Sequence s = SequenceAt(p, static_cast<std::size_t>(end - p));
        if (s.verdict == Verdict::Undecodable || (s.verdict == Verdict::Unfinished && complete))
            return false;
        p += s.length;
    }
    return true;
}

void Utf8Validator::Undecodable(std::size_t length, const Take& take)
{
    undecodable_ += length;
    if (handling_ == Handling::Replace)
        take(Replacement);
}

void Utf8Validator::Add(std::string_view bytes, const Take& take)
{
    if (bytes.empty())
        return;
    if (handling_ == Handling::Keep)
        take(bytes);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    p = CompleteUnfinished(p, end, take);
    ValidateFrom(p, end, take);
}

// The character the last piece left unfinished, a byte at a time.
const unsigned char* Utf8Validator::CompleteUnfinished(const unsigned char* p, const unsigned char* end,
                                                       const Take& take)
{
    while (unfinishedLength_ > 0 && p < end) {
        unfinished_[unfinishedLength_] = *p;
        const Sequence s = SequenceAt(unfinished_, unfinishedLength_ + 1);
        if (s.verdict == Verdict::Unfinished) {
            ++unfinishedLength_;
            ++p;
            continue;
        }
        if (s.verdict == Verdict::Character) {
            ++p;
            if (handling_ == Handling::Replace)
                take(std::string_view(reinterpret_cast<const char*>(unfinished_), s.length));
        } else {
            // The byte that broke the sequence starts the next one.
            Undecodable(unfinishedLength_, take);
        }
        unfinishedLength_ = 0;
    }
    return p;
}

void Utf8Validator::ValidateFrom(const unsigned char* p, const unsigned char* end, const Take& take)
{
    const unsigned char* runStart = p;  // characters not yet handed on
    const auto flushRun = [&](const unsigned char* runEnd) {
        if (handling_ == Handling::Replace && runEnd != runStart)
            take(
                std::string_view(reinterpret_cast<const char*>(runStart), static_cast<std::size_t>(runEnd - runStart)));
    };
    while (p < end) {
        p = WellFormedEnd(p, end);
        if (p == end)
            break;
        const Sequence s = SequenceAt(p, static_cast<std::size_t>(end - p));
        flushRun(p);
        if (s.verdict == Verdict::Unfinished) {
            std::memcpy(unfinished_, p, s.length);
            unfinishedLength_ = s.length;
            runStart = p = end;
            break;
        }
        Undecodable(s.length, take);
        p += s.length;
        // Bytes that can begin no character are undecodable one by one: a
        // run of them (in a file that is no text) is taken here at once
        // rather than each through the steps above (a word of 128 MB of byte
        // FF in 0.46 s against 1.37, as fast as one of ASCII letters).
        for (; p < end && CannotBegin(*p); ++p)
            Undecodable(1, take);
        runStart = p;
    }
    flushRun(p);
}

void Utf8Validator::Finish(const Take& take)
{
    if (unfinishedLength_ > 0)
        Undecodable(unfinishedLength_, take);
    unfinishedLength_ = 0;
}

}  // namespace lexitally
