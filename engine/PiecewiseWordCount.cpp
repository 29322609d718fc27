#include "PiecewiseWordCount.h"

#include "detail/WordExtraction.h"

namespace lexitally {

using detail::CountWords;
using detail::IsCountSeparator;

void PiecewiseWordCount::Add(std::string_view piece)
{
    if (piece.empty())
        return;
    // CountWords(a + b) = CountWords(a) + CountWords(b) - 1, plus one when a
    // ends in a separator and b does not begin with one.
    const auto first = static_cast<unsigned char>(piece.front());
    separatorEnds_ += CountWords(piece) - 1 + (any_ && endsInSeparator_ && !IsCountSeparator(first) ? 1 : 0);
    any_ = true;
    endsInSeparator_ = IsCountSeparator(static_cast<unsigned char>(piece.back()));
}

}  // namespace lexitally
