#pragma once

#include <cstddef>

namespace lexitally::cli {

// A growable block of bytes in an anonymous mapping of its own, backed by
// transparent huge pages where the system offers them, as far as the size
// asked for fills them: the rest of the last 2 MiB is in small pages.
//
// Why not malloc: each 4 KiB page a process touches for the first time costs
// a page fault, and on virtual machines that fault is dear. Reading a 5 MB
// text into ordinary memory took about as long as `wc -w` needs for all of
// its work; into 2 MiB pages it takes a sixth of that. Growing moves the
// pages (mremap) instead of copying them, so a text read from a pipe is never
// held twice.
class PageBuffer {
public:
    PageBuffer() = default;
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    char* Data() const { return data_; }
    std::size_t Capacity() const { return capacity_; }

    // At least `bytes` of room, the contents kept. Throws std::bad_alloc.
    void Reserve(std::size_t bytes);
    // Gives the pages back to the system; the buffer is then empty.
    void Release();

private:
    char* data_ = nullptr;
    std::size_t capacity_ = 0;
};

}  // namespace lexitally::cli
