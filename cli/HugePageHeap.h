#pragma once

#include <cstddef>

namespace lexitally::cli {

// Asks for the next `expectedBytes` (at least) of the malloc heap to be
// backed by transparent huge pages, where the system offers them.
//
// Why: a ranking run in a fresh process touches every page of its tables for
// the first time, and on virtual machines each 4 KiB page fault costs more
// than the work done on that page: on the 5 MB English text they were a third
// of the whole time. With 2 MiB pages the faults all but vanish. The price is
// memory rounded up to the next 2 MiB.
//
// Call once, early, before the big allocations. It only tunes malloc (and
// only for this process): every allocation still succeeds or fails as before.
void UseHugePagesForHeap(std::size_t expectedBytes);

// From here on the heap grows in small pages again. For the part of a run
// that follows the counting: its tables are smaller and touched more evenly,
// so its page faults cost little, while each huge page it began would hold
// up to 2 MiB it does not need.
void EndHugePagesForHeap();

}  // namespace lexitally::cli
