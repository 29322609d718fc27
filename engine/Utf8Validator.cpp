#include "Utf8Validator.h"

#include <cstring>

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

}  // namespace

bool Utf8Validator::IsValid(std::string_view bytes, bool complete)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        p += AsciiRun(p, end);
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
        p += AsciiRun(p, end);
        if (p == end)
            break;
        const Sequence s = SequenceAt(p, static_cast<std::size_t>(end - p));
        if (s.verdict == Verdict::Character) {
            p += s.length;
            continue;
        }
        flushRun(p);
        if (s.verdict == Verdict::Unfinished) {
            std::memcpy(unfinished_, p, s.length);
            unfinishedLength_ = s.length;
            runStart = p = end;
            break;
        }
        Undecodable(s.length, take);
        p += s.length;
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
