#pragma once

namespace lexitally::testing {

// Whether this build runs under AddressSanitizer, whose allocator and shadow
// memory own the heap and the address space: the few tests that limit or
// inspect those skip under it, saying so. GCC says so by a macro, Clang by
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitizerOn = true;
#elif defined(__has_feature)
inline constexpr bool AddressSanitizerOn = __has_feature(address_sanitizer);
#else
inline constexpr bool AddressSanitizerOn = false;
#endif

}  // namespace lexitally::testing
