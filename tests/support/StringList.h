#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Collator.h"

namespace lexitally {

// An ordered list of text items with name=value access. Lookups and the sort
// compare through Collator::Compare; lookups scan the items in order.
class StringList {
public:
    explicit StringList(const Collator& collator = Collator::UserDefault());

    std::int32_t ItemCount() const { return static_cast<std::int32_t>(items_.size()); }
    const std::string& ItemAt(std::int32_t index) const;
    void ReplaceItemAt(std::int32_t index, std::string item);
    // Adds the item after the last one, without any check; returns its index.
    std::int32_t Append(std::string item);

    // The first item whose non-empty name part compares equal to `name`, or -1.
    std::int32_t FindName(std::string_view name) const;
    // The value part of FindName(name)'s item; empty when there is none.
    std::string ValueOf(std::string_view name) const;
    // Rewrites FindName(name)'s item as name=value, or appends name=value.
    void SetValueOf(std::string_view name, std::string_view value);
    // The text before the first "=", empty when there is no "=".
    std::string NameAt(std::int32_t index) const;
    // The text after the first "=", the whole item when there is no "=".
    std::string ValueAt(std::int32_t index) const;

    // Switching on sorts the items in ascending collation order; switching
    // off keeps the current order.
    void SetSortedMode(bool on);
    bool SortedMode() const { return sorted_; }
    void RemoveAll();

private:
    void CheckIndex(std::int32_t index) const;

    const Collator* collator_;
    std::vector<std::string> items_;
    bool sorted_ = false;
};

}  // namespace lexitally
