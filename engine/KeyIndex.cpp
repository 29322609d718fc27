/*
 * Gives each distinct key the next number, through a hash table with linear probing over keys
 * stored end to end in bytes_. Insert looks a key up and appends it if it is new, while ends_
 * records where each key stops. Grow rebuilds the slots, either as keys arrive or ahead of time
 * through Reserve.
 */
#include "KeyIndex.h"

#include <algorithm>

#include "ByteHash.h"

namespace lexitally {

namespace {

bytehash::HeadAndHash HeadAndHashOf(std::string_view key)
{
    const auto* p = reinterpret_cast<const unsigned char*>(key.data());
    return bytehash::Hash(p, key.size(), p + key.size());
}

}  // namespace

std::uint32_t KeyIndex::LengthAndHash(std::size_t length, std::uint64_t hash)
{
    return static_cast<std::uint32_t>(std::min<std::size_t>(length, 255) << 24 | hash >> 40);
}

std::pair<std::size_t, bool> KeyIndex::Insert(std::string_view key)
{
    const bytehash::HeadAndHash headAndHash = HeadAndHashOf(key);
    const std::uint32_t lengthAndHash = LengthAndHash(key.size(), headAndHash.hash);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = headAndHash.hash & mask;
    for (; slots_[i].number != 0; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        // The length byte stops at 255 and only part of the hash is kept, so keys over eight bytes
        // need the full comparison.
        if (slot.head == headAndHash.head && slot.lengthAndHash == lengthAndHash &&
            (key.size() <= 8 || Key(slot.number - 1) == key))
            return {slot.number - 1, false};
    }
    bytes_.append(key);
    ends_.push_back(bytes_.size());
    slots_[i] = Slot{headAndHash.head, lengthAndHash, static_cast<std::uint32_t>(ends_.size())};
    // Growing after the insertion leaves a free slot for the next probe to stop at: the 33rd key
    // turns 64 slots into 128.
    if (2 * ends_.size() > slots_.size())
        Grow(2 * slots_.size());
    return {ends_.size() - 1, true};
}

void KeyIndex::Reserve(std::size_t keys, std::size_t bytes)
{
    bytes_.reserve(bytes);
    ends_.reserve(keys);
    std::size_t slots = slots_.size();
    // Doubling keeps the size a power of two, as the mask needs; 100 keys take 64 slots to 256.
    while (slots < 2 * keys)
        slots *= 2;
    if (slots != slots_.size())
        Grow(slots);
}

void KeyIndex::Grow(std::size_t size)
{
    std::vector<Slot> slots(size, Slot{});
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : slots_) {
        if (slot.number == 0)
            continue;
        // A slot keeps just 24 bits of the hash, so the whole hash is computed again from the
        // key's bytes.
        std::size_t i = HeadAndHashOf(Key(slot.number - 1)).hash & mask;
        while (slots[i].number != 0)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
    slots_ = std::move(slots);
}

}  // namespace lexitally
