#include "PageBuffer.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace lexitally::cli {
namespace {

// The size of a transparent huge page on x86-64 and arm64 with 4 KiB pages.
constexpr std::size_t HugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

// A mapping of `length` bytes (a multiple of HugePage) that starts on a huge
// page boundary: only whole aligned 2 MiB stretches can become huge pages.
char* MapAligned(std::size_t length)
{
    void* raw = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = RoundUp(start, HugePage);
    if (aligned != start)
        munmap(raw, aligned - start);
    const std::size_t tail = start + HugePage - aligned;
    if (tail != 0)
        munmap(reinterpret_cast<void*>(aligned + length), tail);
    return reinterpret_cast<char*>(aligned);
}

}  // namespace

PageBuffer::~PageBuffer() { Release(); }

void PageBuffer::Release()
{
    if (data_ != nullptr)
        munmap(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
}

void PageBuffer::Reserve(std::size_t bytes)
{
    if (bytes <= capacity_)
        return;
    const std::size_t length = RoundUp(bytes, HugePage);
    char* grown;
    if (data_ == nullptr) {
        grown = MapAligned(length);
    } else {
        void* moved = mremap(data_, capacity_, length, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            throw std::bad_alloc();
        grown = static_cast<char*>(moved);
    }
    // Only advice: where huge pages are off, the buffer works the same on
    // small pages. Only the huge pages that `bytes` fills whole: a text that
    // ends early in its last one would otherwise hold up to 2 MiB more than
    // its size, and that tail costs at most a few hundred small page faults.
    const std::size_t whole = bytes / HugePage * HugePage;
    if (whole != 0)
        madvise(grown, whole, MADV_HUGEPAGE);
    data_ = grown;
    capacity_ = length;
}

}  // namespace lexitally::cli
