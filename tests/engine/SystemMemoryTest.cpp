// The memory free as the system tells it, against the kernel's other account
// of it.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/sysinfo.h>

#include "SystemMemory.h"

using namespace lexitally;

// sysinfo counts the free pages alone, without the caches the kernel would
// drop, and the whole memory: the memory available, in bytes, lies between
// about the first and the second (the kernel keeps a reserve of the free
// pages, far less than half of them on a machine that runs tests). Other
// tests run meanwhile, so the free pages are taken before and after.
TEST(SystemMemoryTest, AvailableMemoryLiesBetweenTheFreePagesAndTheWholeMemory)
{
    struct sysinfo before = {};
    ASSERT_EQ(sysinfo(&before), 0);
    const std::optional<std::uint64_t> available = AvailableMemory();
    struct sysinfo after = {};
    ASSERT_EQ(sysinfo(&after), 0);
    ASSERT_TRUE(available.has_value());
    const std::uint64_t unit = after.mem_unit;
    EXPECT_LE(*available, std::uint64_t(after.totalram) * unit);
    EXPECT_GE(*available, std::min<std::uint64_t>(before.freeram, after.freeram) * unit / 2);
}
