#pragma once

#include <cstdint>
#include <limits>

namespace lexitally {

class StopWords;

// Which ranked words make up the results: those that are no stop word and
// occur at least `minCount` times, and of them the `top` most frequent, in the
// order and with the ties of the whole ranking; the rows then number 1, 2, 3,
// ... without gaps.
struct ResultsSelection {
    const StopWords* stopWords = nullptr;  // none: every word
    std::int64_t top = std::numeric_limits<std::int64_t>::max();
    std::int64_t minCount = 1;
    // The entries are phrases, words joined by single spaces: one is left
    // out when any of its words is a stop word.
    bool phrases = false;
};

}  // namespace lexitally
