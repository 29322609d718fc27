// Speed of the ranking engine on real texts (see make-corpora.sh):
//   BM_Tokenize  a bare pass that splits the text into words by the same
//                delimiter rule and counts them: the floor for any ranking.
//   BM_Count     the counting alone: every word recorded in a frequency
//                table sized for no words, which grows as the text needs.
//   BM_Rank      the whole "Rank!" run through stand-in hooks: counting,
//                merging spellings, ordering and filling the results table.
// Both report bytes per second; compare them side by side from one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Collator.h"
#include "RankingRun.h"
#include "ResultsTable.h"
#include "StandInHooks.h"
#include "detail/FrequencyTable.h"
#include "detail/WordExtraction.h"
#include "detail/WordScanner.h"

namespace {

using namespace lexitally;
using lexitally::detail::WordDelimiters;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::size_t TokenizeAndCount(std::string_view text)
{
    std::size_t words = 0;
    bool inWord = false;
    for (unsigned char byte : text) {
        const bool wordByte = !WordDelimiters[byte];
        words += wordByte & !inWord;
        inWord = wordByte;
    }
    return words;
}

void BM_Tokenize(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TokenizeAndCount(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Count(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        detail::FrequencyTable table;
        detail::WordScanner scanner(text);
        std::uint64_t sequence = 0;
        for (detail::WordSpan span = scanner.Next(); !span.empty(); span = scanner.Next())
            table.Record(detail::WordIn(text, span), ++sequence, text.data() + text.size());
        benchmark::DoNotOptimize(table.SpellingCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Rank(benchmark::State& state, const std::string& text)
{
    static const Collator collator("en_US");
    StandInHooks hooks(text);
    RankingRun run(hooks, collator);
    run.SetEventInterval(std::chrono::milliseconds(10));
    for (auto _ : state) {
        run.Run();
        benchmark::DoNotOptimize(hooks.Results().RowCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["rows"] = static_cast<double>(hooks.Results().RowCount() - 1);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* dir = std::getenv("LEXITALLY_CORPORA");
    const std::filesystem::path corpora = dir != nullptr ? dir : LEXITALLY_DEFAULT_CORPORA;
    static std::vector<std::pair<std::string, std::string>> texts;
    for (const char* name : {"en-1mb", "en-1.8mb", "en-5mb", "ru", "brown", "nlp"}) {
        const auto path = corpora / (std::string(name) + ".txt");
        if (std::filesystem::exists(path))
            texts.emplace_back(name, ReadFile(path));
    }
    if (texts.empty()) {
        std::cerr << "No texts in " << corpora << ": run bench/make-corpora.sh first.\n";
        return 1;
    }
    for (const auto& [name, text] : texts) {
        benchmark::RegisterBenchmark(("BM_Tokenize/" + name).c_str(), BM_Tokenize, text)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_Count/" + name).c_str(), BM_Count, text)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_Rank/" + name).c_str(), BM_Rank, text)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
