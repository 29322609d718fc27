#include "KeyIndex.h"

#include "ByteHash.h"

namespace lexitally {

std::pair<std::size_t, bool> KeyIndex::Insert(std::string_view key)
{
    const std::uint64_t hash = bytehash::Hash(key);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    for (; slots_[i] != 0; i = (i + 1) & mask) {
        const std::size_t number = slots_[i] - 1;
        if (hashes_[number] == hash && Key(number) == key)
            return {number, false};
    }
    bytes_.append(key);
    ends_.push_back(bytes_.size());
    hashes_.push_back(hash);
    slots_[i] = static_cast<std::uint32_t>(ends_.size());
    if (2 * ends_.size() > slots_.size())
        Grow();
    return {ends_.size() - 1, true};
}

void KeyIndex::Reserve(std::size_t keys, std::size_t bytes)
{
    bytes_.reserve(bytes);
    ends_.reserve(keys);
    hashes_.reserve(keys);
    while (slots_.size() < 2 * keys)
        Grow();
}

void KeyIndex::Grow()
{
    std::vector<std::uint32_t> slots(slots_.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t number = 0; number < hashes_.size(); ++number) {
        std::size_t i = hashes_[number] & mask;
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = static_cast<std::uint32_t>(number + 1);
    }
    slots_ = std::move(slots);
}

}  // namespace lexitally
