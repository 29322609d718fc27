/*
 * Slides a window of length_ words over the input, keeping phrase_ and the offsets in starts_ in
 * step.
 */
#include "detail/PhraseJoiner.h"

namespace lexitally::detail {

std::string_view PhraseJoiner::Add(std::string_view word)
{
    if (starts_.size() == length_) {
        // Drops the first word and the space after it.
        const std::size_t second = length_ > 1 ? starts_[1] : phrase_.size();
        phrase_.erase(0, second);
        starts_.erase(starts_.begin());
        // The offsets move with the erased bytes: for "a b" in twos, second is 2 and b's start
        // becomes 0.
        for (std::size_t& start : starts_)
            start -= second;
    }
    if (!starts_.empty())
        phrase_ += ' ';
    starts_.push_back(phrase_.size());
    phrase_ += word;
    return starts_.size() == length_ ? std::string_view(phrase_) : std::string_view();
}

}  // namespace lexitally::detail
