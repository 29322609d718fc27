#pragma once

// Words by the Unicode word rules, the plainest way: the whole text turned
// into UTF-16 (each ill-formed UTF-8 sequence one U+FFFD) and handed to ICU's
// word break iterator at once; every segment whose rule status is that of a
// number, letter, kana or ideograph word is a word, in the text's own bytes.
// The reference that the fast splitting is checked against.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/ubrk.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace lexitally::reference {

inline std::vector<std::string> SlowUnicodeWords(std::string_view text, const std::string& localeId)
{
    std::u16string units;
    std::vector<std::size_t> byteAt;  // of each UTF-16 unit, and the end
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            c = 0xFFFD;
        for (int k = 0; k < U16_LENGTH(c); ++k)
            byteAt.push_back(static_cast<std::size_t>(start));
        if (U16_LENGTH(c) == 1) {
            units += static_cast<char16_t>(c);
        } else {
            units += static_cast<char16_t>(U16_LEAD(c));
            units += static_cast<char16_t>(U16_TRAIL(c));
        }
    }
    byteAt.push_back(text.size());

    std::vector<std::string> words;
    UErrorCode error = U_ZERO_ERROR;
    UBreakIterator* iterator =
        ubrk_open(UBRK_WORD, localeId.c_str(), units.data(), static_cast<std::int32_t>(units.size()), &error);
    if (U_FAILURE(error))
        return {"(ICU failed: " + std::string(u_errorName(error)) + ")"};
    for (std::int32_t begin = ubrk_first(iterator), end = ubrk_next(iterator); end != UBRK_DONE;
         begin = end, end = ubrk_next(iterator)) {
        const std::int32_t status = ubrk_getRuleStatus(iterator);
        if (status >= UBRK_WORD_NUMBER && status < UBRK_WORD_IDEO_LIMIT)
            words.emplace_back(
                text.substr(byteAt[static_cast<std::size_t>(begin)],
                            byteAt[static_cast<std::size_t>(end)] - byteAt[static_cast<std::size_t>(begin)]));
    }
    ubrk_close(iterator);
    return words;
}

// The phrases of `length` consecutive words of each text, written out one
// by one: the texts' words never run together.
inline std::vector<std::string> SlowPhrases(const std::vector<std::vector<std::string>>& wordsOfTexts,
                                            std::size_t length)
{
    std::vector<std::string> phrases;
    for (const std::vector<std::string>& words : wordsOfTexts) {
        for (std::size_t first = 0; first + length <= words.size(); ++first) {
            std::string phrase = words[first];
            for (std::size_t k = 1; k < length; ++k)
                phrase += " " + words[first + k];
            phrases.push_back(phrase);
        }
    }
    return phrases;
}

}  // namespace lexitally::reference
