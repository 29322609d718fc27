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

private:
    void Grow();

    std::string bytes_;
    std::vector<std::size_t> ends_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(64, 0);  // number + 1; 0 is free
};

}  // namespace lexitally
