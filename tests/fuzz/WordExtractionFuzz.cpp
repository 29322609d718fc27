// Word extraction on arbitrary bytes and positions: WordAt, CountWords,
// NextWord, LocateWord and WordScanner against the rules written down byte by
// byte. The text sits in a block of exactly its size, so that reading one
// byte past it is caught.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "SlowWordExtraction.h"
#include "WordAt.h"
#include "detail/WordExtraction.h"
#include "detail/WordScanner.h"

namespace {

using namespace lexitally;
using namespace lexitally::detail;
using namespace lexitally::reference;

struct Span {
    std::size_t begin;
    std::size_t end;
    bool operator==(const Span&) const = default;
};

[[noreturn]] void Mismatch(const char* what, std::uint64_t detail)
{
    std::fprintf(stderr, "mismatch: %s (%llu)\n", what, static_cast<unsigned long long>(detail));
    std::abort();
}

void Check(bool ok, const char* what, std::uint64_t detail = 0)
{
    if (!ok)
        Mismatch(what, detail);
}

// Maximal runs of word bytes; bytes before `from` count as delimiters.
std::vector<Span> WordsOf(std::string_view text, std::size_t from)
{
    std::vector<Span> words;
    for (std::size_t i = from; i < text.size();) {
        if (SlowIsDelimiter(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        while (i < text.size() && !SlowIsDelimiter(static_cast<unsigned char>(text[i])))
            ++i;
        words.push_back({begin, i});
    }
    return words;
}

std::string_view Bytes(std::string_view text, const Span& s) { return text.substr(s.begin, s.end - s.begin); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto fromChoice = input.ConsumeIntegral<std::uint16_t>();
    const auto posChoice = input.ConsumeIntegral<std::uint16_t>();
    const auto indexChoice = input.ConsumeIntegral<std::uint16_t>();
    const auto wideChoice = input.ConsumeIntegral<std::uint64_t>();
    const std::vector<std::uint8_t> rest = input.ConsumeRemainingBytes<std::uint8_t>();

    const std::unique_ptr<char[]> block(new char[rest.size()]);
    std::copy(rest.begin(), rest.end(), block.get());
    const std::string_view text(block.get(), rest.size());

    Check(CountWords(text) == SlowCountWords(text), "CountWords", static_cast<std::uint64_t>(SlowCountWords(text)));

    const std::vector<Span> words = WordsOf(text, 0);
    const std::uint64_t count = words.size();

    // WordAt: every index while the words are few, else the edges and a
    // sample; the literal rule and the engine must both give word n.
    std::vector<std::uint64_t> indices = {0, 1, 2, count, count + 1, indexChoice, 65535};
    const std::uint64_t every = count <= 64 ? count : 0;
    for (std::uint64_t n = 1; n <= every; ++n)
        indices.push_back(n);
    for (int k = 1; k < 16 && count > 0; ++k)
        indices.push_back(1 + (wideChoice >> (k * 4)) % count);
    for (const std::uint64_t n : indices) {
        const std::string expected = n >= 1 && n <= count ? std::string(Bytes(text, words[n - 1])) : std::string();
        Check(SlowWordAt(text, n) == expected, "SlowWordAt disagrees with the word runs", n);
        if (n <= 65535)
            Check(WordAt(text, static_cast<std::uint16_t>(n)) == expected, "WordAt", n);
        const WordSpan span = LocateWord(text, n);
        const Span located{span.begin, span.end};
        const Span wanted = n >= 1 && n <= count ? words[n - 1] : Span{text.size(), text.size()};
        Check(located == wanted, "LocateWord", n);
    }
    const WordSpan far = LocateWord(text, wideChoice);
    Check(wideChoice >= 1 && wideChoice <= count ? Span{far.begin, far.end} == words[wideChoice - 1]
                                                 : far.begin == text.size() && far.end == text.size(),
          "LocateWord, wide index", wideChoice);

    // NextWord from any position: what follows it, with the bytes before it
    // taken as delimiters.
    const std::size_t pos = posChoice % (text.size() + 1);
    const std::vector<Span> after = WordsOf(text, pos);
    const WordSpan next = NextWord(text, pos);
    Check(after.empty() ? next.begin == text.size() && next.end == text.size()
                        : Span{next.begin, next.end} == after.front(),
          "NextWord", pos);

    // The scanner from the start and from any position up to the end.
    for (const std::size_t from : {std::size_t{0}, fromChoice % (text.size() + 1)}) {
        const std::vector<Span> expected = WordsOf(text, from);
        WordScanner scanner(text, from);
        for (std::size_t k = 0;; ++k) {
            const WordSpan span = scanner.Next();
            if (span.empty()) {
                Check(k == expected.size(), "WordScanner ends early", from);
                Check(span.begin == text.size(), "WordScanner's end is not at the text's end", from);
                Check(scanner.Next().empty(), "WordScanner goes on after its end", from);
                break;
            }
            Check(k < expected.size() && Span{span.begin, span.end} == expected[k], "WordScanner", k);
        }
    }
    return 0;
}
