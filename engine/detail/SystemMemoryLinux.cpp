#include "SystemMemory.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>

namespace lexitally {

std::optional<std::uint64_t> AvailableMemory()
{
    // MemAvailable (Linux 3.14 on) counts the page cache and the slabs that
    // the kernel would reclaim, which MemFree and sysinfo's freeram leave out:
    // on a machine that has been up a while most free memory is cache.
    std::ifstream meminfo("/proc/meminfo");
    constexpr std::string_view Field = "MemAvailable:";
    for (std::string line; std::getline(meminfo, line);) {
        if (!line.starts_with(Field))
            continue;
        const std::size_t digits = line.find_first_not_of(' ', Field.size());
        if (digits == std::string::npos)
            return std::nullopt;
        std::uint64_t kib = 0;
        const char* const end = line.data() + line.size();
        const auto [next, error] = std::from_chars(line.data() + digits, end, kib);
        // The kernel's "kB" is KiB.
        if (error != std::errc() || std::string_view(next, end) != " kB" ||
            kib > std::numeric_limits<std::uint64_t>::max() / 1024)
            return std::nullopt;
        return kib * 1024;
    }
    return std::nullopt;
}

}  // namespace lexitally
