#pragma once

#include <cstddef>

namespace lexitally::cli {

// Readies the malloc heap of this process for ranking a text of
// `expectedBytes` (0: not known): the tables of a run then come from memory
// that is already mapped, in huge pages where the system offers them.
//
// Why: a run in a fresh process touches every page of its tables for the
// first time, and each 4 KiB page fault costs more than the work done on the
// page, most of all on virtual machines; malloc would also hand its larger
// blocks back on free and map them anew. The figures are in HeapForTextLinux.cpp.
//
// Call once, before the ranking. It only tunes malloc for this process:
// every allocation still succeeds or fails as before. `phraseLength`: the
// number of words ranked as one entry; runs of several need more.
void PrepareHeapForText(std::size_t expectedBytes, std::size_t phraseLength = 1);

}  // namespace lexitally::cli
