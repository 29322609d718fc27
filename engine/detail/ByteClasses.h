#pragma once

#include <cstdint>
#include <cstring>

#include "detail/WordExtraction.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Classifies 64 bytes at a time into a bit mask (bit i for byte i), so that
// word boundaries and separator runs are found with bit operations instead of
// a branch per byte. Needs 64 readable bytes at `p`.
namespace lexitally::detail::byteclasses {

#if defined(__SSE2__)
namespace detail {

// Bytes in lo..hi: (b - lo) wraps below lo, so one unsigned min tells.
inline __m128i InRange(__m128i v, std::uint8_t lo, std::uint8_t hi)
{
    const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(lo)));
    return _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(static_cast<char>(hi - lo))), shifted);
}

inline __m128i Equal(__m128i v, std::uint8_t b) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(b))); }

// WordDelimiters as ranges: 9-10, 13, 32-47 without 33, 58-64, 91-96, 123-126.
inline std::uint64_t Delimiters16(const unsigned char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i d = _mm_or_si128(InRange(v, 9, 10), Equal(v, 13));
    d = _mm_or_si128(d, _mm_andnot_si128(Equal(v, 33), InRange(v, 32, 47)));
    d = _mm_or_si128(d, InRange(v, 58, 64));
    d = _mm_or_si128(d, InRange(v, 91, 96));
    d = _mm_or_si128(d, InRange(v, 123, 126));
    return static_cast<std::uint16_t>(_mm_movemask_epi8(d));
}

inline std::uint64_t Separators16(const unsigned char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i s = _mm_or_si128(_mm_or_si128(Equal(v, ' '), Equal(v, '\r')), Equal(v, '\n'));
    return static_cast<std::uint16_t>(_mm_movemask_epi8(s));
}

}  // namespace detail

inline std::uint64_t Delimiters64(const unsigned char* p)
{
    return detail::Delimiters16(p) | detail::Delimiters16(p + 16) << 16 | detail::Delimiters16(p + 32) << 32 |
           detail::Delimiters16(p + 48) << 48;
}

inline std::uint64_t Separators64(const unsigned char* p)
{
    return detail::Separators16(p) | detail::Separators16(p + 16) << 16 | detail::Separators16(p + 32) << 32 |
           detail::Separators16(p + 48) << 48;
}
#else
inline std::uint64_t Delimiters64(const unsigned char* p)
{
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= std::uint64_t{WordDelimiters[p[i]]} << i;
    return mask;
}

inline std::uint64_t Separators64(const unsigned char* p)
{
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= std::uint64_t{IsCountSeparator(p[i])} << i;
    return mask;
}
#endif

}  // namespace lexitally::detail::byteclasses
