#include "HugePageHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace lexitally::cli {
namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;
// The heap grows by at least this much at a time, so that one advice covers
// what a run allocates. Only address space: pages arrive when touched.
constexpr std::size_t MinimumReach = std::size_t{64} << 20;
// Above this the reservation would be refused by the kernel's overcommit
// check on small machines; a run that needs more simply goes on in small pages.
constexpr std::size_t MaximumReach = std::size_t{1} << 30;
// Large enough to push the heap past its first small extension.
constexpr std::size_t Nudge = 256 * 1024;

}  // namespace

void UseHugePagesForHeap(std::size_t expectedBytes)
{
    const std::size_t reach = std::clamp(expectedBytes, MinimumReach, MaximumReach);
    // Large blocks too from the heap (not from mappings of their own, which
    // the advice below would not reach), and freed memory kept, so the
    // advised stretch is never handed back and remapped in small pages.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(MaximumReach));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(MaximumReach));
    mallopt(M_TOP_PAD, static_cast<int>(reach));
    // One heap for every thread: a thread of its own would get a heap of its
    // own, in small pages, whose freed memory no other thread reuses. The
    // ranking's second thread makes sort keys for a few milliseconds, too
    // briefly for contention to tell.
    mallopt(M_ARENA_MAX, 1);

    void* probe = std::malloc(Nudge);
    if (probe == nullptr)
        return;
    const auto low = (reinterpret_cast<std::uintptr_t>(probe) + HugePage - 1) & ~(HugePage - 1);
    std::free(probe);
    const auto high = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(HugePage - 1);
    if (high > low)
        madvise(reinterpret_cast<void*>(low), high - low, MADV_HUGEPAGE);
}

void EndHugePagesForHeap()
{
    // The heap's top chunk, free and never touched yet, starts `keepcost`
    // bytes below the break; the huge page it starts in is in use already.
    const struct mallinfo2 info = mallinfo2();
    const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (info.keepcost > top)
        return;
    const std::uintptr_t from = (top - info.keepcost + HugePage - 1) & ~(HugePage - 1);
    if (top > from)
        madvise(reinterpret_cast<void*>(from), top - from, MADV_NOHUGEPAGE);
}

}  // namespace lexitally::cli
