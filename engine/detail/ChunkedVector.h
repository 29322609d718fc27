#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace lexitally::detail {

// A growing array that never moves its elements: storage comes in fixed
// chunks, so growth neither copies what is there nor touches fresh pages
// twice, and references stay valid.
template <typename T, std::size_t ChunkBits = 12>
class ChunkedVector {
public:
    static constexpr std::size_t ChunkSize = std::size_t{1} << ChunkBits;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) { return chunks_[i >> ChunkBits][i & (ChunkSize - 1)]; }
    const T& operator[](std::size_t i) const { return chunks_[i >> ChunkBits][i & (ChunkSize - 1)]; }

    void push_back(const T& value)
    {
        if ((size_ & (ChunkSize - 1)) == 0 && (size_ >> ChunkBits) == chunks_.size())
            AddChunk();
        (*this)[size_++] = value;
    }

    void pop_back() { --size_; }

    void clear()
    {
        chunks_.clear();
        size_ = 0;
    }

private:
    // Apart, so that push_back stays small enough to be inlined.
    [[gnu::noinline]] void AddChunk() { chunks_.push_back(std::make_unique_for_overwrite<T[]>(ChunkSize)); }

    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

}  // namespace lexitally::detail
