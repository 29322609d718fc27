#include "HeapForText.h"

namespace lexitally::cli {

// Nothing to ready: the tuning is glibc's malloc (its thresholds, and huge
// pages from the kernel's transparent ones), which Windows' heap has no
// counterpart of that a program may set.
void PrepareHeapForText(std::size_t, std::size_t) {}

}  // namespace lexitally::cli
