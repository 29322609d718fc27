#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ByteClasses.h"
#include "WordExtraction.h"

namespace lexitally {

// Finds words in order through 64-byte delimiter masks: the same words as
// NextWord(), at a few bit operations per word.
class WordScanner {
public:
    explicit WordScanner(std::string_view text) : text_(text) {}

    // The first word at or after byte offset `pos`; an empty span at the
    // text's end when there is none.
    WordSpan Next(std::size_t pos)
    {
        const std::size_t size = text_.size();
        std::size_t start;
        for (;;) {
            if (pos >= size)
                return {size, size};
            const std::size_t block = pos & ~std::size_t{63};
            const std::uint64_t wordBytes = ~DelimitersAt(block) >> (pos - block);
            if (wordBytes != 0) {
                start = pos + static_cast<std::size_t>(std::countr_zero(wordBytes));
                break;
            }
            pos = block + 64;
        }
        for (pos = start;;) {
            const std::size_t block = pos & ~std::size_t{63};
            const std::uint64_t delimiters = DelimitersAt(block) >> (pos - block);
            if (delimiters != 0)
                return {start, pos + static_cast<std::size_t>(std::countr_zero(delimiters))};
            pos = block + 64;
            if (pos >= size)
                return {start, size};
        }
    }

private:
    // Bytes past the end of the text count as delimiters.
    std::uint64_t DelimitersAt(std::size_t block)
    {
        if (block != cachedBlock_) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data()) + block;
            const std::size_t left = text_.size() - block;
            if (left >= 64) {
                cachedMask_ = byteclasses::Delimiters64(bytes);
            } else {
                unsigned char padded[64];
                std::memset(padded, ' ', sizeof padded);
                std::memcpy(padded, bytes, left);
                cachedMask_ = byteclasses::Delimiters64(padded);
            }
            cachedBlock_ = block;
        }
        return cachedMask_;
    }

    std::string_view text_;
    std::size_t cachedBlock_ = SIZE_MAX;
    std::uint64_t cachedMask_ = 0;
};

}  // namespace lexitally
