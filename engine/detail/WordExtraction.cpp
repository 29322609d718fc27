#include "detail/WordExtraction.h"

#include <bit>

#include "detail/ByteClasses.h"

namespace lexitally::detail {

namespace {

[[gnu::always_inline]] inline std::int64_t CountWordsIn(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::int64_t count = 1;
    // 64 bytes at a time: a word begins at every non-separator whose
    // predecessor (the previous bit, or the last byte of the previous block)
    // is a separator.
    std::uint64_t previousWasSeparator = 0;
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const std::uint64_t separators = byteclasses::Separators64(bytes + i);
        const std::uint64_t predecessors = separators << 1 | previousWasSeparator;
        count += std::popcount(~separators & predecessors);
        previousWasSeparator = separators >> 63;
    }
    for (; i < size; ++i) {
        const bool separator = IsCountSeparator(bytes[i]);
        count += previousWasSeparator & !separator;
        previousWasSeparator = separator;
    }
    return count;
}

}  // namespace

// Built twice, with and without the POPCNT instruction, and chosen when the
// program starts: without it a population count is a library call, which
// was half of this function's time. The loader makes the choice where it can
// (an ELF ifunc); elsewhere, as on Windows, the first call does.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__)
// clang-format off: versions of clang-format disagree on an attribute alone on its line.
[[gnu::target_clones("popcnt", "default")]] std::int64_t CountWords(std::string_view text)
// clang-format on
{
    return CountWordsIn(text);
}
#elif defined(__x86_64__) && defined(__GNUC__)
namespace {

[[gnu::target("popcnt")]] std::int64_t CountWordsWithPopcount(std::string_view text) { return CountWordsIn(text); }

std::int64_t CountWordsWithoutPopcount(std::string_view text) { return CountWordsIn(text); }

}  // namespace

std::int64_t CountWords(std::string_view text)
{
    static const auto chosen = __builtin_cpu_supports("popcnt") ? CountWordsWithPopcount : CountWordsWithoutPopcount;
    return chosen(text);
}
#else
std::int64_t CountWords(std::string_view text) { return CountWordsIn(text); }
#endif

WordSpan LocateWord(std::string_view text, std::uint64_t n)
{
    if (n == 0)
        return {text.size(), text.size()};
    WordSpan span{0, 0};
    for (std::uint64_t k = 0; k < n; ++k) {
        span = NextWord(text, span.end);
        if (span.empty())
            return {text.size(), text.size()};
    }
    return span;
}

}  // namespace lexitally::detail
