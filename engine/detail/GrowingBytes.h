#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

namespace lexitally::detail {

// Bytes appended at the end, for one word that a whole text may make up and
// that arrives piece by piece. A short content lives in a malloc block; on
// Linux a long one in a mapping of its own, grown with mremap, which moves
// pages instead of copying bytes and leaves no old block behind: the word is
// held once while it grows, whatever malloc's thresholds are, and the room
// not yet written costs only address space (GrowingBytesPosix.cpp; on
// Windows, GrowingBytesWindows.cpp).
class GrowingBytes {
public:
    GrowingBytes() = default;
    ~GrowingBytes() { Release(); }
    GrowingBytes(GrowingBytes&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)),
          mapped_(std::exchange(other.mapped_, false))
    {}
    GrowingBytes& operator=(GrowingBytes&& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(mapped_, other.mapped_);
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
    // From this capacity on, the bytes have a mapping of their own (Linux).
    static constexpr std::size_t MapFrom = std::size_t{1} << 20;

    void Grow(std::size_t needed);
    void Release() noexcept;

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool mapped_ = false;
};

}  // namespace lexitally::detail
