/*
 * Grows and frees the buffer, first as a heap block and then, from MapFrom on, as an anonymous
 * mapping. mapped_ records which of the two owns data_, so Release() can pick the matching call.
 */
#include "detail/GrowingBytes.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace lexitally::detail {

namespace {

std::size_t RoundToPages(std::size_t bytes)
{
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 5000 becomes 9095 / 4096 * 4096 = 8192.
    return (bytes + page - 1) / page * page;
}

}  // namespace

void GrowingBytes::Grow(std::size_t needed)
{
    if (needed < size_)  // the size would wrap around
        throw std::bad_alloc();
    const std::size_t capacity = std::max({needed, capacity_ + capacity_ / 2, std::size_t{64}});
    // A mapped buffer never gets here, since its capacity_ is already at least MapFrom; realloc
    // thus sees only heap blocks or null.
    if (capacity < MapFrom) {
        void* grown = std::realloc(data_, capacity);
        if (grown == nullptr)
            throw std::bad_alloc();
        // Members change only after success, so a throw leaves the old bytes intact.
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
        return;
    }
    const std::size_t mapping = RoundToPages(capacity);
    if (mapped_) {
        void* grown = mremap(data_, capacity_, mapping, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED)
            throw std::bad_alloc();
        data_ = static_cast<char*>(grown);
        capacity_ = mapping;
        return;
    }
    // Once, on the way from the heap: the bytes so far are under MapFrom.
    void* mapped = mmap(nullptr, mapping, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    // With no bytes yet, data_ may be null, which memcpy must not be given.
    if (size_ != 0)
        std::memcpy(mapped, data_, size_);
    std::free(data_);
    data_ = static_cast<char*>(mapped);
    capacity_ = mapping;
    mapped_ = true;
}

void GrowingBytes::Release() noexcept
{
    if (mapped_)
        munmap(data_, capacity_);
    else
        std::free(data_);
}

}  // namespace lexitally::detail
