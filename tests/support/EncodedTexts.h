#pragma once

#include <string>
#include <string_view>
#include <vector>

// Ordinary prose in a few languages, and the same text in other encodings:
// what the tests of reading texts in any encoding compare with the UTF-8.
namespace lexitally::encoded {

struct Prose {
    std::string_view name;
    std::string utf8;  // a few KB, long enough for the detector
    // Encodings it can be written in, without a byte-order mark, and which of
    // them the detector is expected to recognise from it.
    std::vector<std::string_view> encodings;
    std::vector<std::string_view> detectable;
};

const std::vector<Prose>& SampleProse();

// `utf8` in `encoding` by ICU's converter; throws std::runtime_error when a
// character has no form there.
std::string Encode(std::string_view utf8, std::string_view encoding);

}  // namespace lexitally::encoded
