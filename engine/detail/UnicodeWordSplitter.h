#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct UBreakIterator;

namespace lexitally::detail {

// The words of a UTF-8 text by the Unicode word rules (UAX #29, with ICU's
// dictionaries for Chinese, Japanese, Thai, Khmer ...): the segments of ICU's
// word break iterator for a locale whose rule status is that of a number,
// letter, kana or ideograph word. Spaces, punctuation, symbols and emoji are
// no words. The text may come in pieces cut anywhere.
//
// ICU's iterator over every character would be slow beside counting, so stretches
// of letters and digits below U+0800 between spaces and plain punctuation,
// with the apostrophe, period, comma and semicolon that join them, are split
// here; every other stretch (marks, joiners, format characters, other
// scripts, bytes that are not UTF-8) goes to ICU, from a boundary where it
// starts afresh to the next. Ill-formed UTF-8 reads as U+FFFD, which is no
// part of any word.
class UnicodeWordSplitter {
public:
    // `word` is valid during the call; bytes from its start up to
    // `readableEnd` may be read.
    using Take = std::function<void(std::string_view word, const char* readableEnd)>;

    // `localeId`: an ICU locale id, "" for the root rules.
    explicit UnicodeWordSplitter(const std::string& localeId);
    ~UnicodeWordSplitter();
    UnicodeWordSplitter(const UnicodeWordSplitter&) = delete;
    UnicodeWordSplitter& operator=(const UnicodeWordSplitter&) = delete;

    // The next bytes of the text; the words they complete go to `take`.
    void Add(std::string_view piece, const Take& take);
    // The text ends: the words still held go to `take`.
    void Finish(const Take& take);

    // Whether this locale's rules let letters and digits be split without
    // ICU (they do unless a locale changes what joins them).
    bool HasFastPath() const { return fastPath_; }

    // Held while a stretch with no place to start afresh grows: beyond this,
    // it is cut at one of ICU's boundaries well before its end.
    static constexpr std::size_t MaxHeld = 1024 * 1024;

private:
    enum class State : std::uint8_t { Between, InWord, InComplex };
    class Scanner;

    void Scan(bool final, const Take& take);
    bool ScanComplex(bool final, const Take& take);
    // Hands [from, to) of the held bytes to ICU; returns the offset where
    // the words it gave end when `cutBefore` is set (a cut well before
    // `to`), else `to`.
    std::size_t SplitByIcu(std::size_t from, std::size_t to, std::size_t cutBefore, const Take& take);

    struct IcuCloser {
        void operator()(UBreakIterator* iterator) const;
    };
    std::unique_ptr<UBreakIterator, IcuCloser> iterator_;
    bool fastPath_ = true;

    // The bytes not yet split, from the start of the word or stretch under way.
    std::string held_;
    State state_ = State::Between;
    std::size_t start_ = 0;  // of the word or stretch, in held_
    std::size_t at_ = 0;     // where scanning goes on, in held_
    bool lastIsDigit_ = false;
    bool afterSeparator_ = false;  // in a stretch: whether the byte before at_ ends a separator
};

}  // namespace lexitally::detail
