#include "detail/GrowingBytes.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace lexitally::detail {

// The heap at every size: Windows has no mremap, and its heap hands a large
// block to VirtualAlloc, whose pages realloc moves or grows in place as the
// heap manager sees fit. A growing word may then be held twice for a moment.
void GrowingBytes::Grow(std::size_t needed)
{
    if (needed < size_)  // the size would wrap around
        throw std::bad_alloc();
    const std::size_t capacity = std::max({needed, capacity_ + capacity_ / 2, std::size_t{64}});
    void* grown = std::realloc(data_, capacity);
    if (grown == nullptr)
        throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
}

void GrowingBytes::Release() noexcept { std::free(data_); }

}  // namespace lexitally::detail
