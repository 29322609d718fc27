#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace lexitally {

// Bytes appended at the end, in a block grown with realloc: the last block of
// the heap, or one mapped on its own, grows where it is, without a copy and
// without leaving its old block behind. That matters for one word that a
// whole text makes up, which arrives piece by piece.
class GrowingBytes {
public:
    GrowingBytes() = default;
    ~GrowingBytes() { std::free(data_); }
    GrowingBytes(GrowingBytes&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }
    GrowingBytes& operator=(GrowingBytes&& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    GrowingBytes(const GrowingBytes&) = delete;
    GrowingBytes& operator=(const GrowingBytes&) = delete;

    void Append(std::string_view bytes)
    {
        if (bytes.size() > capacity_ - size_)
            Grow(size_ + bytes.size());
        if (!bytes.empty())
            std::memcpy(data_ + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    // Empties it, keeping the block for what comes next.
    void Clear() { size_ = 0; }

    std::string_view View() const { return {data_, size_}; }
    bool empty() const { return size_ == 0; }

private:
    void Grow(std::size_t needed)
    {
        const std::size_t capacity = std::max({needed, capacity_ + capacity_ / 2, std::size_t{64}});
        void* grown = std::realloc(data_, capacity);
        if (grown == nullptr)
            throw std::bad_alloc();
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
    }

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace lexitally
