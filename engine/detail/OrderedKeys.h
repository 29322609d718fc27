#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "detail/KeyList.h"

namespace lexitally::detail {

// The distinct keys of one or more key lists, numbered in ascending byte
// order, so that comparing two numbers compares their keys.
//
// Sorting rather than hashing finds the equal keys: the keys are to be put
// in order anyway, and a sorted list needs no lookup table beside it, which
// for a million distinct words would take more memory than their keys.
class OrderedKeys {
public:
    // Takes the keys to number: `first`'s entries, then `second`'s. Returns
    // each entry's number; equal keys get equal numbers.
    std::vector<std::uint32_t> Number(KeyList first, KeyList second = {});

    // The key numbered `number`.
    std::string_view Key(std::uint32_t number) const { return Entry(entryOf_[number]); }
    std::size_t size() const { return entryOf_.size(); }

    void Swap(OrderedKeys& other) noexcept
    {
        first_.Swap(other.first_);
        second_.Swap(other.second_);
        entryOf_.swap(other.entryOf_);
    }

private:
    std::string_view Entry(std::uint32_t entry) const
    {
        return entry < first_.size() ? first_[entry] : second_[entry - first_.size()];
    }

    KeyList first_;
    KeyList second_;
    std::vector<std::uint32_t> entryOf_;  // for each number, an entry with that key
};

}  // namespace lexitally::detail
