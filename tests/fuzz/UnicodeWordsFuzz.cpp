// Unicode words of arbitrary bytes, split by the fast path and ICU together
// and handed over in pieces of fuzzed sizes, against ICU's word break
// iterator run over the whole text at once. Each piece sits in a block of
// exactly its size, so that reading past it is caught.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "SlowUnicodeWords.h"
#include "detail/UnicodeWordSplitter.h"

namespace {

using namespace lexitally;
using namespace lexitally::detail;

// Root rules, a dictionary locale, and the tailorings of Swedish and POSIX.
const char* const Locales[] = {"en_US", "", "ja_JP", "th_TH", "sv_SE", "en_US_POSIX"};

UnicodeWordSplitter& SplitterFor(std::size_t choice)
{
    // Made once each: a splitter checks its locale's rules when made.
    static std::vector<std::unique_ptr<UnicodeWordSplitter>> splitters(std::size(Locales));
    std::unique_ptr<UnicodeWordSplitter>& splitter = splitters[choice];
    if (!splitter)
        splitter = std::make_unique<UnicodeWordSplitter>(Locales[choice]);
    return *splitter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::size_t locale = input.ConsumeIntegralInRange<std::size_t>(0, std::size(Locales) - 1);
    const auto firstPiece = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    const auto otherPieces = input.ConsumeIntegralInRange<std::size_t>(1, 16);
    const std::string text = input.ConsumeRemainingBytesAsString();

    std::vector<std::string> words;
    const auto take = [&](std::string_view word, const char*) { words.emplace_back(word); };
    UnicodeWordSplitter& splitter = SplitterFor(locale);
    for (std::size_t at = 0, k = 0; at < text.size(); ++k) {
        const std::size_t length = std::min(k == 0 ? firstPiece : otherPieces, text.size() - at);
        const std::unique_ptr<char[]> piece(new char[length]);
        std::copy_n(text.data() + at, length, piece.get());
        splitter.Add({piece.get(), length}, take);
        at += length;
    }
    splitter.Finish(take);

    if (words != reference::SlowUnicodeWords(text, Locales[locale])) {
        std::fprintf(stderr, "mismatch: words of %zu bytes in locale '%s' (pieces %zu, %zu)\n", text.size(),
                     Locales[locale], firstPiece, otherPieces);
        std::abort();
    }
    return 0;
}
