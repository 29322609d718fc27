/*
 * Keeps text items in a vector and reads each one as name=value by splitting at its first "=".
 * Access by name goes through FindName, a linear scan using the collator, which is held by pointer
 * and so must outlive the list. Switching sorted mode on sorts the items once; while it stays on,
 * ReplaceItemAt refuses to work, and so does SetValueOf for a name already present.
 */
#include "StringList.h"

#include <algorithm>

#include "ReferenceErrors.h"

namespace lexitally {

namespace {

// "a=b=c" gives "a"; "=b" and "b" both give an empty name, which FindName skips.
std::string_view NamePart(std::string_view item)
{
    const auto eq = item.find('=');
    return eq == std::string_view::npos ? std::string_view{} : item.substr(0, eq);
}

// Splits where NamePart does: "a=b=c" gives "b=c", "a=" gives the empty text.
std::string_view ValuePart(std::string_view item)
{
    const auto eq = item.find('=');
    return eq == std::string_view::npos ? item : item.substr(eq + 1);
}

}  // namespace

StringList::StringList(const Collator& collator) : collator_(&collator) {}

void StringList::CheckIndex(std::int32_t index) const
{
    if (index < 0 || index >= ItemCount())
        throw StringListError("List index (" + std::to_string(index) + ") out of bounds");
}

const std::string& StringList::ItemAt(std::int32_t index) const
{
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)];
}

void StringList::ReplaceItemAt(std::int32_t index, std::string item)
{
    if (sorted_)
        throw StringListError("Operation not allowed on sorted list");
    CheckIndex(index);
    items_[static_cast<std::size_t>(index)] = std::move(item);
}

std::int32_t StringList::Append(std::string item)
{
    items_.push_back(std::move(item));
    return ItemCount() - 1;
}

std::int32_t StringList::FindName(std::string_view name) const
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string_view itemName = NamePart(items_[i]);
        if (!itemName.empty() && collator_->Compare(name, itemName) == 0)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::string StringList::ValueOf(std::string_view name) const
{
    const std::int32_t index = FindName(name);
    return index < 0 ? std::string() : ValueAt(index);
}

void StringList::SetValueOf(std::string_view name, std::string_view value)
{
    // Built before anything changes, because `name` and `value` may be views into an item this
    // call replaces.
    std::string item;
    item.reserve(name.size() + 1 + value.size());
    item.append(name).append("=").append(value);
    const std::int32_t index = FindName(name);
    if (index >= 0)
        ReplaceItemAt(index, std::move(item));
    else
        Append(std::move(item));
}

std::string StringList::NameAt(std::int32_t index) const { return std::string(NamePart(ItemAt(index))); }

std::string StringList::ValueAt(std::int32_t index) const { return std::string(ValuePart(ItemAt(index))); }

void StringList::SetSortedMode(bool on)
{
    if (on && !sorted_) {
        // std::sort is not stable: items that compare equal may change their relative order.
        std::sort(items_.begin(), items_.end(),
                  [this](const std::string& a, const std::string& b) { return collator_->Compare(a, b) < 0; });
    }
    sorted_ = on;
}

void StringList::RemoveAll()
{
    items_.clear();
    items_.shrink_to_fit();
}

}  // namespace lexitally
