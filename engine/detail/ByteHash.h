#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lexitally::detail::bytehash {

inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t Load64(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

inline constexpr std::uint64_t Seed0 = 0xa0761d6478bd642full;
inline constexpr std::uint64_t Seed1 = 0xe7037ed1a0b428dbull;
inline constexpr std::uint64_t Seed2 = 0x8ebc6af09c88c6e3ull;

// A byte string's first (up to) eight bytes, zero-padded, and a hash of all
// of it.
struct HeadAndHash {
    std::uint64_t head;
    std::uint64_t hash;
};

// Short strings, most words of a text, take one load: bytes between the
// string's end and `limit` may be read but do not take part.
inline HeadAndHash Hash(const unsigned char* p, std::size_t n, const unsigned char* limit)
{
    assert(limit >= p + n);
    std::uint64_t head;
    if (limit - p >= 8) {
        head = Load64(p);
        if (n < 8)
            head &= (std::uint64_t{1} << (8 * n)) - 1;  // little-endian: keep the first n bytes
    } else {
        head = 0;
        if (n != 0)  // an empty string's bytes may be null
            std::memcpy(&head, p, n < 8 ? n : 8);
    }
    std::uint64_t h = Mix(head ^ Seed2, n ^ Seed1);
    if (n > 8) {
        const unsigned char* const end = p + n;
        for (p += 8; end - p > 8; p += 8)
            h = Mix(Load64(p) ^ Seed2, h ^ Seed1);
        h = Mix(Load64(end - 8) ^ Seed0, h ^ Seed2);  // the last 8 bytes, overlapping
    }
    return {head, h};
}

inline std::uint64_t Hash(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    return Hash(p, text.size(), p + text.size()).hash;
}

}  // namespace lexitally::detail::bytehash
