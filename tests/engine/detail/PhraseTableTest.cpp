/*
 * Counts phrases of random word numbers with PhraseTable and compares the result with SlowPhrases,
 * a plain map filled one phrase at a time. Each case builds a table, feeds it word by word with
 * EndRun after each run, and calls FinishCounting before reading anything back. Both results end
 * up in maps keyed by the phrase's words, so the order in which the table lists its phrases does
 * not matter.
 */
#include "detail/PhraseTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace lexitally::detail {
namespace {

struct Counted {
    std::int64_t count = 0;
    std::uint64_t last = 0;  // the number of the latest occurrence, from 1
};

// Every phrase of `length` words within each run of word numbers, counted
// one by one; phrases are numbered in the order they end.
std::map<std::vector<std::uint32_t>, Counted> SlowPhrases(const std::vector<std::vector<std::uint32_t>>& runs,
                                                          std::size_t length)
{
    std::map<std::vector<std::uint32_t>, Counted> phrases;
    // Goes on across runs: with pairs, the runs {1,2,1} and {1,2} give {1,2} the numbers 1 and 3,
    // so its count is 2 and its last is 3.
    std::uint64_t sequence = 0;
    for (const std::vector<std::uint32_t>& run : runs)
        for (std::size_t end = length; end <= run.size(); ++end) {
            Counted& counted = phrases[{run.begin() + static_cast<std::ptrdiff_t>(end - length),
                                        run.begin() + static_cast<std::ptrdiff_t>(end)}];
            ++counted.count;
            counted.last = ++sequence;
        }
    return phrases;
}

// Runs of every length that matters (none, shorter than a phrase, across
// many batches), over a few words with many repeats, so that phrases recur
// and the table grows.
TEST(PhraseTable, CountsThePhrasesOfEachRunAsTheReference)
{
    constexpr std::uint64_t Narrow = std::numeric_limits<std::uint32_t>::max();
    struct Case {
        const char* name;
        std::size_t length;
        std::int64_t expectedWords;
        std::uint64_t narrowPhrases;
    };
    const std::vector<Case> cases = {
        {"pairs, a table that grows", 2, 0, Narrow},
        {"pairs, a table sized for the text", 2, 40000, Narrow},
        {"triples", 3, 0, Narrow},
        {"pairs, widened midway", 2, 0, 5000},
        {"nine words, wide from the first batch", 9, 0, 1},
    };
    std::mt19937 random(20261215);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // None of these three runs yields a phrase, as every case has a length of at least two;
        // they check that words do not join up across EndRun.
        std::vector<std::vector<std::uint32_t>> runs = {{}, {7}, std::vector<std::uint32_t>(c.length - 1, 3)};
        for (const std::size_t words : {5000, 31, 12000, 33}) {
            std::vector<std::uint32_t>& run = runs.emplace_back();
            // The modulus is itself random, from 1 to 60, so low numbers are far more frequent: 0
            // can come from any modulus, 59 only from 60.
            for (std::size_t i = 0; i < words; ++i)
                run.push_back(static_cast<std::uint32_t>(random() % (1 + random() % 60)));
        }
        PhraseTable table(c.length, c.expectedWords, c.narrowPhrases);
        for (const std::vector<std::uint32_t>& run : runs) {
            for (const std::uint32_t word : run)
                table.Add(word);
            table.EndRun();
        }
        table.FinishCounting();

        const std::map<std::vector<std::uint32_t>, Counted> expected = SlowPhrases(runs, c.length);
        ASSERT_EQ(table.PhraseCount(), expected.size());
        std::map<std::vector<std::uint32_t>, Counted> counted;
        for (std::size_t k = 0; k < table.PhraseCount(); ++k) {
            const std::span<const std::uint32_t> words = table.Words(k);
            // A phrase listed under two indices would overwrite its own entry, leaving the map
            // smaller than PhraseCount.
            counted[{words.begin(), words.end()}] = {table.Occurrences(k), table.LastSequence(k)};
        }
        ASSERT_EQ(counted.size(), expected.size()) << "a phrase recorded twice";
        // The sizes are equal by now, so finding each expected phrase also proves that the table
        // holds no others.
        for (const auto& [words, want] : expected) {
            const auto got = counted.find(words);
            ASSERT_NE(got, counted.end());
            EXPECT_EQ(got->second.count, want.count);
            EXPECT_EQ(got->second.last, want.last);
        }
    }
}

}  // namespace
}  // namespace lexitally::detail
