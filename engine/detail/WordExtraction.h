#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lexitally::detail {

// Byte values that end a word: TAB, LF, CR, space and every printable ASCII
// punctuation character except "!" (33). Everything else is a word byte:
// letters, digits, "!", the other control bytes, 127 and all of 128..255, so
// every byte of a UTF-8 multi-byte character belongs to a word.
inline constexpr std::array<bool, 256> WordDelimiters = [] {
    std::array<bool, 256> table{};
    for (int b : {9, 10, 13, 32})
        table[b] = true;
    for (int b = 34; b <= 47; ++b)  // " # $ % & ' ( ) * + , - . /
        table[b] = true;
    for (int b = 58; b <= 64; ++b)  // : ; < = > ? @
        table[b] = true;
    for (int b = 91; b <= 96; ++b)  // [ \ ] ^ _ `
        table[b] = true;
    for (int b = 123; b <= 126; ++b)  // { | } ~
        table[b] = true;
    return table;
}();

inline bool IsWordDelimiter(unsigned char byte) { return WordDelimiters[byte]; }

// The only separators of CountWords: space, CR and LF.
inline bool IsCountSeparator(unsigned char byte) { return byte == ' ' || byte == '\r' || byte == '\n'; }

// 1 for any non-empty text, plus one for every non-separator byte that follows
// a separator; 0 for the empty text. This is the count the window shows.
std::int64_t CountWords(std::string_view text);

// Where the word at `pos` (or the next word after it) starts and ends.
struct WordSpan {
    std::size_t begin;
    std::size_t end;
    bool empty() const { return begin == end; }
};

// The bytes of `span`, found in `text`: no bounds check, as the counting
// loops take every word this way.
inline std::string_view WordIn(std::string_view text, WordSpan span)
{
    return {text.data() + span.begin, span.end - span.begin};
}

// The first word at or after byte offset `pos`; an empty span at text.size()
// when there is none.
inline WordSpan NextWord(std::string_view text, std::size_t pos)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    while (pos < size && WordDelimiters[bytes[pos]])
        ++pos;
    std::size_t end = pos;
    while (end < size && !WordDelimiters[bytes[end]])
        ++end;
    return {pos, end};
}

// The span of the n-th word (1-based, any width), scanning from the start;
// an empty span at text.size() when the text has fewer words.
WordSpan LocateWord(std::string_view text, std::uint64_t n);

}  // namespace lexitally::detail
