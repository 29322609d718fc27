#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lexitally {

// Numbers distinct byte strings in the order they are first added, keeping
// their bytes end to end in one buffer.
class KeyIndex {
public:
    // The number of `key` and whether it was added just now.
    std::pair<std::size_t, bool> Insert(std::string_view key);
    // Makes room for `keys` keys of `bytes` bytes in all.
    void Reserve(std::size_t keys, std::size_t bytes);
    std::string_view Key(std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }
    std::size_t size() const { return ends_.size(); }
    // Lets go of what lookups need, once no key is to be added: Key() stays.
    void EndInserting() { std::vector<Slot>().swap(slots_); }

private:
    // What a lookup compares first, so that most keys are settled by one
    // memory access: the first eight bytes, and the length (up to 255) with
    // 24 bits of the hash; for keys of up to eight bytes that is the key.
    struct Slot {
        std::uint64_t head;
        std::uint32_t lengthAndHash;
        std::uint32_t number;  // + 1; 0 marks a free slot
    };
    static std::uint32_t LengthAndHash(std::size_t length, std::uint64_t hash);
    void Grow(std::size_t slots);

    std::string bytes_;
    std::vector<std::size_t> ends_;
    std::vector<Slot> slots_ = std::vector<Slot>(64, Slot{});
};

}  // namespace lexitally
