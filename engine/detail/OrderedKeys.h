#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "detail/KeyList.h"

namespace lexitally::detail {

// The distinct keys of a key list, numbered in ascending byte order, so that
// comparing two numbers compares their keys.
//
// Sorting rather than hashing finds the equal keys: the keys are to be put
// in order anyway, and a sorted list needs no lookup table beside it, which
// for a million distinct words would take more memory than their keys.
class OrderedKeys {
public:
    // Takes the keys to number. Returns each entry's number; equal keys get
    // equal numbers.
    std::vector<std::uint32_t> Number(KeyList keys);

    // The key numbered `number`.
    std::string_view Key(std::uint32_t number) const { return keys_[entryOf_[number]]; }
    std::size_t size() const { return entryOf_.size(); }

    void Swap(OrderedKeys& other) noexcept
    {
        keys_.Swap(other.keys_);
        entryOf_.swap(other.entryOf_);
    }

private:
    KeyList keys_;
    std::vector<std::uint32_t> entryOf_;  // for each number, an entry with that key
};

}  // namespace lexitally::detail
