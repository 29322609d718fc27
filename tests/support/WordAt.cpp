/*
 * Cuts the word out at the span LocateWord finds; index 0 is answered before any search.
 */
#include "WordAt.h"

#include "detail/WordExtraction.h"

namespace lexitally {

std::string WordAt(std::string_view text, std::uint16_t index)
{
    if (index == 0)
        return {};
    const detail::WordSpan span = detail::LocateWord(text, index);
    return std::string(text.substr(span.begin, span.end - span.begin));
}

}  // namespace lexitally
