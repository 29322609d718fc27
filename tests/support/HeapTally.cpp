/*
 * Puts a header in front of each block handed out by the replaced operator new, so that operator
 * delete can tell whether the block was counted and how large it was. Count() sets a flag for its
 * own thread while the work runs, and blocks allocated under that flag add their size to one
 * shared atomic total. Creating a tally resets that total to zero.
 */
#include "HeapTally.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <new>

namespace lexitally::checks {

namespace {

// Each block starts with a header that says whether it was counted and how
// big it is, so that freeing it later, counted or not, tallies right.
struct alignas(std::max_align_t) Header {
    // As requested, without the header: a counted request for 24 bytes adds 24 to the total.
    std::size_t size;
    bool counted;
};

std::atomic<std::size_t> held{0};
std::atomic<bool> tallying{false};
// Per thread, so what other threads allocate during Count() stays out of the total.
thread_local bool countingHere = false;

void* Allocate(std::size_t size)
{
    void* block = std::malloc(sizeof(Header) + size);
    if (block == nullptr)
        throw std::bad_alloc();
    auto* header = static_cast<Header*>(block);
    header->size = size;
    header->counted = countingHere;
    if (header->counted)
        held += size;
    // The header's alignment makes its size a multiple of max_align_t's alignment, so the caller's
    // part stays as well aligned as malloc's block.
    return header + 1;
}

void Free(void* p) noexcept
{
    if (p == nullptr)
        return;
    Header* header = static_cast<Header*>(p) - 1;
    // The block's own flag decides, not countingHere: a counted block may be freed after Count()
    // or on another thread.
    if (header->counted)
        held -= header->size;
    std::free(header);
}

}  // namespace

HeapTally::HeapTally()
{
    [[maybe_unused]] const bool wasTallying = tallying.exchange(true);
    assert(!wasTallying && "two heap tallies at once");
    held = 0;
}

HeapTally::~HeapTally() { tallying = false; }

std::size_t HeapTally::HeldBytes() const { return held; }

HeapTally::Counting::Counting() { countingHere = true; }

HeapTally::Counting::~Counting() { countingHere = false; }

}  // namespace lexitally::checks

void* operator new(std::size_t size) { return lexitally::checks::Allocate(size); }
void* operator new[](std::size_t size) { return lexitally::checks::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return lexitally::checks::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { lexitally::checks::Free(p); }
void operator delete[](void* p) noexcept { lexitally::checks::Free(p); }
void operator delete(void* p, std::size_t) noexcept { lexitally::checks::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { lexitally::checks::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { lexitally::checks::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { lexitally::checks::Free(p); }
