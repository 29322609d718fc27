#pragma once

#include <cstdint>

namespace lexitally {

// The system's handle of a file open for writing: a file descriptor, or a
// Windows HANDLE.
using WritableHandle = std::intptr_t;

}  // namespace lexitally
