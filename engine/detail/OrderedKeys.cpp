#include "detail/OrderedKeys.h"

#include <algorithm>
#include <utility>

namespace lexitally::detail {

namespace {

// The first eight bytes of a key, big-endian, so that comparing these
// integers settles most key comparisons.
std::uint64_t KeyHead(std::string_view key)
{
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i)
        head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return head;
}

using HeadAndEntry = std::pair<std::uint64_t, std::uint32_t>;

// Sorts (head, entry) pairs by head: least significant byte first, one
// stable counting pass per byte that is not the same in all heads.
void RadixSortByHead(std::vector<HeadAndEntry>& items)
{
    std::uint64_t differing = 0;
    for (const HeadAndEntry& item : items)
        differing |= item.first ^ items.front().first;
    std::vector<HeadAndEntry> buffer(items.size());
    for (int shift = 0; shift < 64; shift += 8) {
        if (((differing >> shift) & 0xFF) == 0)
            continue;
        std::size_t starts[257] = {};
        for (const HeadAndEntry& item : items)
            ++starts[((item.first >> shift) & 0xFF) + 1];
        for (int b = 0; b < 256; ++b)
            starts[b + 1] += starts[b];
        for (const HeadAndEntry& item : items)
            buffer[starts[(item.first >> shift) & 0xFF]++] = item;
        items.swap(buffer);
    }
}

}  // namespace

std::vector<std::uint32_t> OrderedKeys::Number(KeyList keys)
{
    keys_ = std::move(keys);
    const auto entries = static_cast<std::uint32_t>(keys_.size());

    // By the keys' first eight bytes, then by the whole keys where those are
    // equal.
    std::vector<HeadAndEntry> order;
    order.reserve(entries);
    for (std::uint32_t e = 0; e < entries; ++e)
        order.emplace_back(KeyHead(keys_[e]), e);
    RadixSortByHead(order);
    for (auto from = order.begin(); from != order.end();) {
        auto to = from + 1;
        while (to != order.end() && to->first == from->first)
            ++to;
        if (to - from > 1)
            std::sort(from, to,
                      [&](const HeadAndEntry& a, const HeadAndEntry& b) { return keys_[a.second] < keys_[b.second]; });
        from = to;
    }

    std::vector<std::uint32_t> numbers(entries);
    entryOf_.clear();
    for (std::size_t r = 0; r < order.size(); ++r) {
        const std::uint32_t entry = order[r].second;
        if (r == 0 || keys_[entry] != keys_[order[r - 1].second])
            entryOf_.push_back(entry);
        numbers[entry] = static_cast<std::uint32_t>(entryOf_.size() - 1);
    }
    entryOf_.shrink_to_fit();
    return numbers;
}

}  // namespace lexitally::detail
