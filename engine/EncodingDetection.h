#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lexitally {

// A byte-order mark at the start of a text, and the encoding it stands for.
struct ByteOrderMark {
    std::string_view encoding;  // "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"; empty if none
    std::size_t length = 0;
};

// The mark `start` begins with. Four bytes tell every mark apart; a text
// shorter than that is judged by what it has.
ByteOrderMark ByteOrderMarkAt(std::string_view start);

// The encoding ICU's detector takes `sample` to be in, among those its
// converters can decode, UTF-8 only if `mayBeUtf8`; empty when it cannot
// decide.
std::string DetectEncoding(std::string_view sample, bool mayBeUtf8);

}  // namespace lexitally
