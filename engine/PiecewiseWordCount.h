#pragma once

#include <cstdint>
#include <string_view>

namespace lexitally {

// The count the window's caption shows (CountWords()) of a text that
// arrives in consecutive pieces, which may split a word anywhere. Apart from
// the ranking, as it is another pass over every byte: a run that shows no
// count does not pay for it.
class PiecewiseWordCount {
public:
    // The next bytes of the text.
    void Add(std::string_view piece);

    // The count for the text so far.
    std::int64_t Count() const { return any_ ? 1 + separatorEnds_ : 0; }

private:
    // Whether any byte came, how many word-count separators were followed by
    // another byte, and whether the last byte was one.
    bool any_ = false;
    std::int64_t separatorEnds_ = 0;
    bool endsInSeparator_ = false;
};

}  // namespace lexitally
