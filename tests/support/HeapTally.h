#pragma once

#include <cstddef>
#include <utility>

namespace lexitally::checks {

// The heap that an object holds, seen from outside it: the bytes of the
// blocks allocated with `new` (std::allocator included) while Count() runs
// and not yet freed, wherever they are freed. Linking this replaces the
// program's operator new and delete; one tally counts at a time, on the
// thread that runs Count().
class HeapTally {
public:
    HeapTally();
    ~HeapTally();
    HeapTally(const HeapTally&) = delete;
    HeapTally& operator=(const HeapTally&) = delete;

    template <class Work>
    decltype(auto) Count(Work&& work)
    {
        const Counting counting;
        return std::forward<Work>(work)();
    }

    // The bytes asked for by the counted blocks that are still held.
    std::size_t HeldBytes() const;

private:
    struct Counting {
        Counting();
        ~Counting();
        Counting(const Counting&) = delete;
        Counting& operator=(const Counting&) = delete;
    };
};

}  // namespace lexitally::checks
