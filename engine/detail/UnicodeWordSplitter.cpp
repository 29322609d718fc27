#include "detail/UnicodeWordSplitter.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include "Exception.h"

namespace lexitally::detail {
namespace {

// What a character is to the fast path. Separator: a character after which
// and before which UAX #29 always breaks, whatever surrounds it (spaces, line
// breaks, punctuation, symbols). Complex: anything whose effect reaches
// beyond its neighbours or that the fast path does not know (marks, joiners,
// format characters, the underscore, the colon, Hebrew letters, every
// character from U+0800 on, bytes that are not UTF-8).
enum class CharClass : std::uint8_t { Separator, Letter, Digit, JoinsBoth, JoinsDigits, Complex };

// Characters below U+0800: one or two bytes of UTF-8.
constexpr char32_t TableSize = 0x800;
using ClassTable = std::array<CharClass, TableSize>;

ClassTable MakeFastTable()
{
    ClassTable table{};
    for (char32_t c = 0; c < TableSize; ++c) {
        switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_WORD_BREAK)) {
        case U_WB_ALETTER:
            table[c] = CharClass::Letter;
            break;
        case U_WB_NUMERIC:
            table[c] = CharClass::Digit;
            break;
        case U_WB_OTHER:
        case U_WB_CR:
        case U_WB_LF:
        case U_WB_NEWLINE:
        case U_WB_WSEGSPACE:
            table[c] = CharClass::Separator;
            break;
        default:
            table[c] = CharClass::Complex;
            break;
        }
    }
    // Between two letters or two digits ("don't", "U.S", "3.14") or only
    // between two digits ("1,000"); elsewhere they break.
    table['\''] = CharClass::JoinsBoth;
    table['.'] = CharClass::JoinsBoth;
    table[','] = CharClass::JoinsDigits;
    table[';'] = CharClass::JoinsDigits;
    // ICU's rules count "@" among the letters, as in "@name" and "a@b".
    table['@'] = CharClass::Complex;
    return table;
}

// For rules the fast path cannot follow: every stretch goes to ICU, started
// afresh after each line feed, which always ends a segment.
ClassTable MakeLinesTable()
{
    ClassTable table{};
    table.fill(CharClass::Complex);
    table['\n'] = CharClass::Separator;
    return table;
}

const ClassTable& FastTable()
{
    static const ClassTable table = MakeFastTable();
    return table;
}

const ClassTable& LinesTable()
{
    static const ClassTable table = MakeLinesTable();
    return table;
}

struct Char {
    CharClass type;
    std::uint8_t length;  // 0: its bytes are not all there yet
};

// The character at `at` < `end`; a byte that starts no one- or two-byte
// character is Complex on its own (ICU reads the rest).
inline Char CharAt(const ClassTable& table, const char* at, const char* end, bool final)
{
    const auto lead = static_cast<unsigned char>(*at);
    if (lead < 0x80)
        return {table[lead], 1};
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (at + 1 == end)
            return {CharClass::Complex, static_cast<std::uint8_t>(final ? 1 : 0)};
        const auto trail = static_cast<unsigned char>(at[1]);
        if ((trail & 0xC0) == 0x80)
            return {table[static_cast<char32_t>((lead & 0x1F) << 6 | (trail & 0x3F))], 2};
    }
    return {CharClass::Complex, 1};
}

bool IsWordStatus(int32_t status) { return status >= UBRK_WORD_NUMBER && status < UBRK_WORD_IDEO_LIMIT; }

// Keeps a stretch cut for being too long this far from the bytes held, so
// that what follows the cut cannot change a boundary before it.
constexpr std::size_t CutMargin = 64 * 1024;

// Text on which a locale's rules must split letters and digits as the fast
// path does: every character it knows between letters, between digits and
// after and before them.
std::string FastPathProbe()
{
    std::string probe =
        "don't U.S.A. 3.14, 1,000; 1;2 1'2 a1 1a a1.2 x.1 1.x a..b 1,,2 a.'b a'.b ab. 1, z\r\n"
        "\xD0\xB6'\xD0\xB6 \xD0\xB6.1 \xC3\xA9,\xC3\xA9 \xD9\xA3,\xD9\xA3 a\xD9\xA3;b \r \n\n";
    for (char32_t c = 0; c < TableSize; ++c) {
        if (FastTable()[c] == CharClass::Complex)
            continue;
        char bytes[4];
        std::size_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(c));
        const std::string_view text(bytes, length);
        for (const std::string_view around : {"ab", "12"}) {
            probe += around.substr(0, around.size() / 2);
            probe += text;
            probe += around.substr(around.size() / 2);
            probe += text;
            probe += ' ';
        }
    }
    return probe;
}

}  // namespace

void UnicodeWordSplitter::IcuCloser::operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }

UnicodeWordSplitter::UnicodeWordSplitter(const std::string& localeId)
{
    UErrorCode error = U_ZERO_ERROR;
    iterator_.reset(ubrk_open(UBRK_WORD, localeId.c_str(), nullptr, 0, &error));
    if (U_FAILURE(error))
        throw Exception(std::string("ICU cannot split words: ") + u_errorName(error));

    // Checked once: a locale may join or split what the root rules do not.
    const std::string probe = FastPathProbe();
    std::vector<std::string> fast;
    std::vector<std::string> direct;
    Add(probe, [&](std::string_view word, const char*) { fast.emplace_back(word); });
    Finish([&](std::string_view word, const char*) { fast.emplace_back(word); });
    held_ = probe;
    SplitByIcu(0, held_.size(), 0, [&](std::string_view word, const char*) { direct.emplace_back(word); });
    held_.clear();
    fastPath_ = fast == direct;
}

UnicodeWordSplitter::~UnicodeWordSplitter() = default;

void UnicodeWordSplitter::Add(std::string_view piece, const Take& take)
{
    if (piece.empty())
        return;
    held_.append(piece);
    Scan(false, take);
    const std::size_t keep = state_ == State::Between ? at_ : start_;
    held_.erase(0, keep);
    start_ -= std::min(start_, keep);
    at_ -= keep;
}

void UnicodeWordSplitter::Finish(const Take& take)
{
    Scan(true, take);
    std::string().swap(held_);
    state_ = State::Between;
    start_ = at_ = 0;
}

// One pass of Scan over the bytes held, a step per character.
class UnicodeWordSplitter::Scanner {
public:
    Scanner(UnicodeWordSplitter& splitter, bool final, const Take& take)
        : splitter_(splitter),
          table_(splitter.fastPath_ ? FastTable() : LinesTable()),
          bytes_(splitter.held_.data()),
          end_(bytes_ + splitter.held_.size()),
          size_(splitter.held_.size()),
          final_(final),
          take_(take)
    {}

    void Run()
    {
        for (;;) {
            if (splitter_.state_ == State::InComplex) {
                if (!splitter_.ScanComplex(final_, take_))
                    return;
                continue;
            }
            if (splitter_.at_ == size_) {
                if (splitter_.state_ == State::InWord && final_)
                    EndWord();
                return;
            }
            const Char c = CharAt(table_, bytes_ + splitter_.at_, end_, final_);
            if (c.length == 0)
                return;
            if (!(splitter_.state_ == State::Between ? Between(c) : InWord(c)))
                return;
        }
    }

private:
    // Each step returns false when the bytes that decide it are not all
    // there yet.
    bool Between(Char c)
    {
        splitter_.start_ = splitter_.at_;
        if (c.type == CharClass::Letter || c.type == CharClass::Digit) {
            splitter_.state_ = State::InWord;
            splitter_.lastIsDigit_ = c.type == CharClass::Digit;
            splitter_.at_ += c.length;
            return true;
        }
        if (c.type == CharClass::Complex) {
            ToComplex();
            return true;
        }
        // A separator, or a joiner with no word before it: it stands alone
        // unless a mark or joiner follows.
        const std::size_t next = splitter_.at_ + c.length;
        if (next == size_) {
            if (final_)
                splitter_.at_ = next;
            return false;
        }
        const Char after = CharAt(table_, bytes_ + next, end_, final_);
        if (after.length == 0)
            return false;
        if (after.type == CharClass::Complex)
            ToComplex();
        else
            splitter_.at_ = next;
        return true;
    }

    bool InWord(Char c)
    {
        switch (c.type) {
        case CharClass::Letter:
        case CharClass::Digit:
            splitter_.lastIsDigit_ = c.type == CharClass::Digit;
            splitter_.at_ += c.length;
            return true;
        case CharClass::JoinsBoth:
        case CharClass::JoinsDigits:
            return AtJoiner(c);
        case CharClass::Separator:
            EndWord();
            return true;
        case CharClass::Complex:
            ToComplex();
            return true;
        }
        return true;
    }

    // A joiner joins when the character after it continues the word.
    bool AtJoiner(Char c)
    {
        const std::size_t next = splitter_.at_ + 1;
        if (next == size_) {
            if (final_)
                EndWord();
            return false;
        }
        const Char after = CharAt(table_, bytes_ + next, end_, final_);
        if (after.length == 0)
            return false;
        if (after.type == CharClass::Complex)
            ToComplex();
        else if ((after.type == CharClass::Digit && splitter_.lastIsDigit_) ||
                 (after.type == CharClass::Letter && !splitter_.lastIsDigit_ && c.type == CharClass::JoinsBoth))
            splitter_.at_ = next;
        else
            EndWord();
        return true;
    }

    void EndWord()
    {
        take_({bytes_ + splitter_.start_, splitter_.at_ - splitter_.start_}, end_);
        splitter_.state_ = State::Between;
    }

    void ToComplex()
    {
        splitter_.state_ = State::InComplex;
        splitter_.at_ = splitter_.start_;
        splitter_.afterSeparator_ = false;
    }

    UnicodeWordSplitter& splitter_;
    const ClassTable& table_;
    const char* const bytes_;
    const char* const end_;
    const std::size_t size_;
    const bool final_;
    const Take& take_;
};

void UnicodeWordSplitter::Scan(bool final, const Take& take) { Scanner(*this, final, take).Run(); }

// Looks for the end of the stretch from start_ on: a character the fast path
// knows right after a separator, where ICU starts afresh. Returns whether it
// was found and the stretch split.
bool UnicodeWordSplitter::ScanComplex(bool final, const Take& take)
{
    const ClassTable& table = fastPath_ ? FastTable() : LinesTable();
    const char* const end = held_.data() + held_.size();
    while (at_ < held_.size()) {
        const Char c = CharAt(table, held_.data() + at_, end, final);
        if (c.length == 0)
            break;
        if (afterSeparator_ && (c.type != CharClass::Complex || !fastPath_)) {
            SplitByIcu(start_, at_, 0, take);
            state_ = State::Between;
            return true;
        }
        afterSeparator_ = c.type == CharClass::Separator;
        at_ += c.length;
    }
    if (final) {
        SplitByIcu(start_, held_.size(), 0, take);
        state_ = State::Between;
        at_ = held_.size();
        return false;
    }
    if (held_.size() - start_ > MaxHeld)
        start_ = SplitByIcu(start_, held_.size(), held_.size() - CutMargin, take);
    return false;
}

std::size_t UnicodeWordSplitter::SplitByIcu(std::size_t from, std::size_t to, std::size_t cutBefore, const Take& take)
{
    UErrorCode error = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    utext_openUTF8(&text, held_.data() + from, static_cast<int64_t>(to - from), &error);
    ubrk_setUText(iterator_.get(), &text, &error);
    if (U_FAILURE(error)) {
        utext_close(&text);
        throw Exception(std::string("ICU cannot split words: ") + u_errorName(error));
    }
    const char* const readableEnd = held_.data() + held_.size();
    std::size_t split = from;
    int32_t begin = ubrk_first(iterator_.get());
    for (int32_t boundary = ubrk_next(iterator_.get()); boundary != UBRK_DONE;
         begin = boundary, boundary = ubrk_next(iterator_.get())) {
        if (cutBefore != 0 && from + static_cast<std::size_t>(boundary) > cutBefore)
            break;
        if (IsWordStatus(ubrk_getRuleStatus(iterator_.get())))
            take({held_.data() + from + begin, static_cast<std::size_t>(boundary - begin)}, readableEnd);
        split = from + static_cast<std::size_t>(boundary);
    }
    utext_close(&text);
    return split;
}

}  // namespace lexitally::detail
