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
    // The reach is taken from the heap, asked for in huge pages and
    // populated in one call, and given back to the heap for the run's tables.
    // Phrases are more distinct than words, and each is several words long:
    // three times the reach for words (on en-5mb, --ngrams=2 in 0.90x the
    // wall time of twice that reach, 31 pairs). Longer phrases take more,
    // but more reach would be memory that their run may not need.
    const std::size_t factor = phraseLength > 1 ? 3 : 1;
    const std::size_t reach = std::min(factor * ReachPerTextByte * expectedBytes, factor * MaximumReach);
    void* const block = reach > 0 ? std::malloc(reach) : nullptr;
    if (block == nullptr)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const auto end = start + reach;
    const auto hugeFrom = (start + HugePage - 1) & ~(HugePage - 1);
    const auto hugeTo = end & ~(HugePage - 1);
    if (hugeTo > hugeFrom)
        madvise(reinterpret_cast<void*>(hugeFrom), hugeTo - hugeFrom, MADV_HUGEPAGE);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto populateFrom = (start + page - 1) & ~(page - 1);
    if (end > populateFrom)  // Linux 5.14 on; older ones fault page by page
        madvise(reinterpret_cast<void*>(populateFrom), end - populateFrom, MADV_POPULATE_WRITE);
    std::free(block);
}

}  // namespace lexitally::cli
