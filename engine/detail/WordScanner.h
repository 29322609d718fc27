#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "detail/ByteClasses.h"
#include "detail/WordExtraction.h"

namespace lexitally::detail {

// Walks the words of a text in order: the same words as NextWord(), found
// 64 bytes at a time. Each block's delimiter mask marks where word bytes
// begin and end; words are then read off the mask bit by bit, so the cost is
// a few bit operations per word and one branch that alternates predictably.
class WordScanner {
public:
    // Scans from byte offset `from`; bytes before it count as delimiters.
    explicit WordScanner(std::string_view text, std::size_t from = 0)
        : bytes_(reinterpret_cast<const unsigned char*>(text.data())), size_(text.size())
    {
        block_ = from & ~std::size_t{63};
        if (block_ < size_) {
            const std::uint64_t before = (std::uint64_t{1} << (from - block_)) - 1;
            LoadBlock(before);
        }
    }

    // The next word; an empty span at the text's end when there is none.
    // Inlined: it is called once per word, in the loops that count them.
    [[gnu::always_inline]] WordSpan Next()
    {
        for (;;) {
            if (changes_ != 0) {
                const std::size_t pos = block_ + static_cast<std::size_t>(std::countr_zero(changes_));
                changes_ &= changes_ - 1;
                if (inWord_) {
                    inWord_ = false;
                    return {start_, pos};
                }
                start_ = pos;
                inWord_ = true;
                continue;
            }
            if (block_ + 64 >= size_) {
                block_ = size_;
                if (inWord_) {
                    inWord_ = false;
                    return {start_, size_};
                }
                return {size_, size_};
            }
            block_ += 64;
            LoadBlock(0);
        }
    }

private:
    // Bits set in `forcedDelimiters`, and bytes past the end, count as delimiters.
    void LoadBlock(std::uint64_t forcedDelimiters)
    {
        std::uint64_t delimiters;
        const std::size_t left = size_ - block_;
        if (left >= 64) {
            delimiters = byteclasses::Delimiters64(bytes_ + block_);
        } else {
            unsigned char padded[64];
            std::memset(padded, ' ', sizeof padded);
            std::memcpy(padded, bytes_ + block_, left);
            delimiters = byteclasses::Delimiters64(padded);
        }
        const std::uint64_t wordBytes = ~(delimiters | forcedDelimiters);
        // A set bit wherever a byte differs in kind from the one before it:
        // word starts and word ends, alternating.
        changes_ = wordBytes ^ (wordBytes << 1 | lastWasWordByte_);
        lastWasWordByte_ = wordBytes >> 63;
    }

    const unsigned char* bytes_;
    std::size_t size_;
    std::size_t block_ = 0;
    std::uint64_t changes_ = 0;
    std::uint64_t lastWasWordByte_ = 0;
    std::size_t start_ = 0;
    bool inWord_ = false;
};

}  // namespace lexitally::detail
