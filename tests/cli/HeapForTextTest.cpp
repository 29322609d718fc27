// The heap readied for a text: what the run asks for next comes from pages
// already in memory, from whole huge pages for a large text where the system
// offers them. Each case runs in a child process, whose heap is as fresh as
// that of lexitally-rank.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HeapForText.h"
#include "Sanitizers.h"

namespace {

using lexitally::cli::PrepareHeapForText;

constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
constexpr std::size_t Kib = 1024;
constexpr std::size_t Mib = 1024 * Kib;

// How often the system has fallen back to 4 KiB pages where a huge page was
// asked for (by any process): a fragmented memory may have no huge page free.
unsigned long HugePageFallbacks()
{
    std::ifstream stat("/proc/vmstat");
    std::string name;
    unsigned long value = 0;
    unsigned long fallbacks = 0;
    while (stat >> name >> value)
        if (name == "thp_fault_fallback")
            fallbacks += value;
    return fallbacks;
}

// Whether every page of [from, from + size) is in memory.
bool AllInMemory(const void* from, std::size_t size)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(from) & ~(page - 1);
    const std::size_t pages = (reinterpret_cast<std::uintptr_t>(from) + size - start + page - 1) / page;
    std::vector<unsigned char> present(pages);
    if (mincore(reinterpret_cast<void*>(start), pages * page, present.data()) != 0)
        return false;
    for (const unsigned char flags : present)
        if ((flags & 1) == 0)
            return false;
    return true;
}

// The kibibytes in huge pages of the mappings that overlap [from, from +
// size); advising huge pages splits a mapping at the range advised.
std::size_t HugeKibOver(const void* from, std::size_t size)
{
    const auto start = reinterpret_cast<std::uintptr_t>(from);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool overlaps = false;
    std::size_t kib = 0;
    while (std::getline(maps, line)) {
        unsigned long mappingFrom = 0;
        unsigned long mappingTo = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &mappingFrom, &mappingTo) == 2)  // a mapping's first line
            overlaps = mappingFrom < start + size && mappingTo > start;
        else if (overlaps && line.starts_with("AnonHugePages:"))
            kib += std::strtoul(line.c_str() + std::strlen("AnonHugePages:"), nullptr, 10);
    }
    return kib;
}

// Whether this process is given huge pages where it asks for them: the
// system's setting may say so while the process is kept from them (a
// container's prctl, a per-size setting), so a mapping of its own is asked.
bool ProcessGetsHugePages()
{
    const std::size_t size = 2 * HugePage;
    void* const mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return false;
    const auto aligned = (reinterpret_cast<std::uintptr_t>(mapping) + HugePage - 1) & ~(HugePage - 1);
    auto* const page = reinterpret_cast<char*>(aligned);
    madvise(page, HugePage, MADV_HUGEPAGE);
    std::memset(page, 1, HugePage);
    const bool huge = HugeKibOver(page, HugePage) >= HugePage / Kib;
    munmap(mapping, size);
    return huge;
}

struct Case {
    const char* name;
    std::size_t textBytes;
    std::size_t blockBytes;  // what the run then asks for
    bool wholeHugePages;
};

// Readies the heap as for `c`, then checks the block asked for next; exits
// with the number of failed checks.
[[noreturn]] void CheckInFreshHeap(const Case& c, bool hugePagesGiven)
{
    const unsigned long fallbacksBefore = HugePageFallbacks();
    PrepareHeapForText(c.textBytes);
    auto* const block = static_cast<char*>(std::malloc(c.blockBytes));
    if (block == nullptr)
        _exit(100);
    int failures = 0;
    const auto check = [&](bool holds, const char* what) {
        if (!holds) {
            std::fprintf(stderr, "%s: %s (block at %p)\n", c.name, what, static_cast<void*>(block));
            ++failures;
        }
    };
    check(AllInMemory(block, c.blockBytes), "not all of it in memory");
    if (c.wholeHugePages) {
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        check(((start + HugePage - 1) & ~(HugePage - 1)) - start <= 64, "not at the start of a huge page");
        // A block outside huge pages is the heap's fault only if the system
        // still has one to give: asked again, for a mapping of the test's own.
        if (hugePagesGiven && HugePageFallbacks() == fallbacksBefore &&
            HugeKibOver(block, c.blockBytes) < c.blockBytes / Kib)
            check(!ProcessGetsHugePages(), "not in huge pages");
    }
    std::memset(block, 1, c.blockBytes);
    std::free(block);
    _exit(failures);
}

TEST(HeapForText, TheNextBlockIsInMemoryAndForALargeTextInWholeHugePages)
{
    if (lexitally::testing::AddressSanitizerOn)
        GTEST_SKIP() << "AddressSanitizer: its allocator has a heap of its own";
    const Case cases[] = {
        {"a small text: 4 KiB pages", 100 * Kib, 150 * Kib, false},
        {"one huge page", Mib, HugePage - 4 * Kib, true},
        {"several huge pages", 3 * Mib, 5 * Mib, true},
        {"a text over the largest reach", 200 * Mib, 16 * Mib, true},
    };
    const bool hugePagesGiven = ProcessGetsHugePages();
    for (const Case& c : cases) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0)
            CheckInFreshHeap(c, hugePagesGiven);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": status " << status;
    }
}

}  // namespace
