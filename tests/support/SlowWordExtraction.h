#pragma once

// Word extraction written down the plainest way, byte by byte, as the rules
// read: the reference that the fast word scanning is checked against. Nothing
// here shares code with the engine's tables or block scanning.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexitally::reference {

// TAB, LF, CR, space, and the printable ASCII punctuation except "!".
inline bool SlowIsDelimiter(unsigned char byte)
{
    return byte == 9 || byte == 10 || byte == 13 || byte == 32 || (byte >= 34 && byte <= 47) ||
           (byte >= 58 && byte <= 64) || (byte >= 91 && byte <= 96) || (byte >= 123 && byte <= 126);
}

inline bool SlowIsSeparator(unsigned char byte) { return byte == 32 || byte == 13 || byte == 10; }

// The index-th word, found by counting word starts from the first byte on.
// Any width of index: the 16-bit wrap is the caller's business.
inline std::string SlowWordAt(std::string_view text, std::uint64_t index)
{
    if (text.empty())
        return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t p = 0;
    while (p < text.size() && SlowIsDelimiter(byte(p)))
        ++p;
    std::uint64_t counter = 0;
    bool started = false;
    std::size_t start = 0;
    for (std::size_t i = p; i < text.size(); ++i) {
        if (SlowIsDelimiter(byte(i))) {
            if (started && counter == index)
                return std::string(text.substr(start, i - start));
        } else if (i == p || SlowIsDelimiter(byte(i - 1))) {
            ++counter;
            if (counter == index) {
                started = true;
                start = i;
            }
        }
    }
    if (started && counter == index)
        return std::string(text.substr(start));
    return {};
}

inline std::int64_t SlowCountWords(std::string_view text)
{
    if (text.empty())
        return 0;
    std::int64_t count = 1;
    bool previousWasSeparator = false;
    for (const char c : text) {
        const bool separator = SlowIsSeparator(static_cast<unsigned char>(c));
        if (previousWasSeparator && !separator)
            ++count;
        previousWasSeparator = separator;
    }
    return count;
}

// The words of `text`, between the delimiters as written down byte by byte.
inline std::vector<std::string> SlowClassicWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (!SlowIsDelimiter(static_cast<unsigned char>(c))) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

}  // namespace lexitally::reference
