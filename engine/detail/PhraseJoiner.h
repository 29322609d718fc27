#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lexitally::detail {

// The runs of a given number of consecutive words, each joined by one space:
// "a b c d" in runs of two makes "a b", "b c", "c d".
class PhraseJoiner {
public:
    explicit PhraseJoiner(std::size_t length) : length_(length) {}

    // The next word; returns the phrase that it ends, or an empty view while
    // fewer words than a phrase holds came since the start or Restart().
    // The view is valid until the next call.
    std::string_view Add(std::string_view word);

    // The next word begins a new run, as at the start of another text.
    void Restart()
    {
        phrase_.clear();
        starts_.clear();
    }

private:
    std::size_t length_;
    std::string phrase_;               // the last words, up to length_, joined
    std::vector<std::size_t> starts_;  // where each of them starts in phrase_
};

}  // namespace lexitally::detail
