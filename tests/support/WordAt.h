#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lexitally {

// The index-th word (1-based) of `text`: a maximal run of word bytes, copied
// as it stands. Empty for index 0, an empty text or fewer than `index` words.
std::string WordAt(std::string_view text, std::uint16_t index);

}  // namespace lexitally
