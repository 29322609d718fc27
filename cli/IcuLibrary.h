#pragma once

namespace lexitally::cli {

// The address of the ICU function `name` (the versioned symbol, "ucol_open_72"),
// from ICU's libraries, loaded on the first call: dlopen() on Linux
// (IcuLibraryPosix.cpp), LoadLibraryExW() on Windows (IcuLibraryWindows.cpp).
// Raises Exception when ICU cannot be loaded or lacks the function.
void* IcuFunctionAddress(const char* name);

}  // namespace lexitally::cli
