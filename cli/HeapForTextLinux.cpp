#include "HeapForText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace lexitally::cli {
namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;
// What a run needs beyond its program grows with the distinct words more
// than with the text: about the text's size for English, twice it for the
// many inflected forms of Russian, whose sort keys and ordering faulted in
// page by page beyond a reach of once the text (whole process in turns, 21
// pairs, medians: ru 0.81x the wall time with twice the text, en-5mb 0.98x).
// Capped, as a longer text rarely has more distinct words in proportion.
constexpr std::size_t ReachPerTextByte = 2;
constexpr std::size_t MaximumReach = std::size_t{16} << 20;
// The most malloc takes as its threshold for mapping a block of its own.
constexpr int LargestHeapBlock = 32 << 20;
// The most readied in huge pages: their probe, a huge page more, must come
// from the heap.
constexpr std::size_t LargestHugeReach = LargestHeapBlock - 2 * HugePage;
// What malloc keeps before each block it hands out.
constexpr std::size_t ChunkHeader = 2 * sizeof(std::size_t);

// What lies below the first huge page is taken and never touched, so that
// the top of the heap starts on it. Its pointer is kept (it is no leak), and
// volatile, lest the compiler drop a block that nothing reads.
void* volatile belowHugePages = nullptr;

void Populate(std::uintptr_t from, std::uintptr_t to)
{
    if (to > from)  // Linux 5.14 on; older ones fault page by page
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

// `reach` bytes in 4 KiB pages, taken and given back to the heap.
void PrepareSmallPages(std::size_t reach)
{
    void* const block = std::malloc(reach);
    if (block == nullptr)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    Populate((start + page - 1) & ~(page - 1), start + reach);
    std::free(block);
}

// `reach`, whole huge pages, at the top of the heap, where the run's blocks
// will be carved from. A block from malloc rarely starts on a huge page, and
// the part of it below the first one and above the last would be 4 KiB
// pages: on en-1mb, all of it (whole process in turns against 4 KiB pages
// for the part outside whole huge pages, 31 pairs, medians: en-1mb 0.90x the
// wall time, en-5mb 0.98x, ru 0.96x).
void PrepareHugePages(std::size_t reach)
{
    void* const probe = std::malloc(reach + HugePage);
    if (probe == nullptr)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);  // back into the heap's top, from which the next block is carved
    const auto hugeFrom = (start + HugePage - 1) & ~(HugePage - 1);
    if (hugeFrom - start > 2 * ChunkHeader)
        belowHugePages = std::malloc(hugeFrom - start - 2 * ChunkHeader);
    // The range is free memory of the heap, mapped: the top never shrinks
    // below the trim threshold. Populating changes no byte of it.
    madvise(reinterpret_cast<void*>(hugeFrom), reach, MADV_HUGEPAGE);
    Populate(hugeFrom, hugeFrom + reach);
}

}  // namespace

void PrepareHeapForText(std::size_t expectedBytes, std::size_t phraseLength)
{
    // On a 2-core virtual machine, whole processes in turns against the same
    // build without this call (21 pairs, medians): 0.65x the wall time on
    // en-5mb, 0.78x on ru; page faults 1223 -> 233 and 3215 -> 1229.
    // Blocks up to 32 MiB from the heap, not each from a mapping of its own
    // that free() would unmap, and freed memory kept for what comes next.
    mallopt(M_MMAP_THRESHOLD, LargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, LargestHeapBlock);
    // The reach is readied in the heap, in huge pages from half a huge page
    // on (rounded to whole ones), and populated in one call, for the run's
    // tables.
    // Phrases are more distinct than words, and each is several words long:
    // three times the reach for words (on en-5mb, --ngrams=2 in 0.90x the
    // wall time of twice that reach, 31 pairs). Longer phrases take more,
    // but more reach would be memory that their run may not need.
    const std::size_t factor = phraseLength > 1 ? 3 : 1;
    const std::size_t reach = std::min(factor * ReachPerTextByte * expectedBytes, factor * MaximumReach);
    if (reach >= HugePage / 2)
        PrepareHugePages(std::min((reach + HugePage / 2) / HugePage * HugePage, LargestHugeReach));
    else if (reach > 0)
        PrepareSmallPages(reach);
}

}  // namespace lexitally::cli
