#pragma once

#include <cstdint>
#include <optional>

// What the operating system tells of its memory, for the parts that must not
// take more than the machine can give. One implementation for each system:
// detail/SystemMemoryLinux.cpp, detail/SystemMemoryWindows.cpp.
namespace lexitally {

// The bytes of physical memory that could be given to programs now without
// swapping, as the system estimates them (free memory and the caches it would
// drop); nothing when the system does not tell.
std::optional<std::uint64_t> AvailableMemory();

}  // namespace lexitally
