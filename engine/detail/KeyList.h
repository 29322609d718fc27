#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lexitally::detail {

// Keys end to end in one buffer, numbered in the order they were added: the
// cheapest way to hold many short byte strings.
class KeyList {
public:
    void Reserve(std::size_t keys, std::size_t bytes)
    {
        ends_.reserve(keys);
        bytes_.reserve(bytes);
    }
    void Add(std::string_view key)
    {
        bytes_.append(key);
        ends_.push_back(bytes_.size());
    }
    // Lets `append` add one key to the buffer's end, as ICU writes its sort
    // keys: no copy of a key on its way in.
    template <typename Append>
    void AddWith(Append append)
    {
        append(bytes_);
        ends_.push_back(bytes_.size());
    }
    // AddWith() for a key that may not exist: when `append` returns false,
    // having appended nothing, no key is added.
    template <typename Append>
    bool AddIf(Append append)
    {
        if (!append(bytes_))
            return false;
        ends_.push_back(bytes_.size());
        return true;
    }
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }
    std::size_t size() const { return ends_.size(); }
    void Swap(KeyList& other) noexcept
    {
        bytes_.swap(other.bytes_);
        ends_.swap(other.ends_);
    }

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
};

}  // namespace lexitally::detail
