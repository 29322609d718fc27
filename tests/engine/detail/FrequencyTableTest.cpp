/*
 * Checks a table that counts spellings and remembers the sequence number of each one's latest
 * occurrence. Words go in through Record with rising sequence numbers, FinishCounting closes the
 * counting, and Held then reads the table back into an ordered map for comparison with expected
 * counts. One test compares many generated words with a plain map, and one takes back a record in
 * the middle of counting. The last breaks the calling rules on purpose and expects an assert to
 * end the process.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "detail/FrequencyTable.h"

namespace lexitally::detail {
namespace {

struct Occurrences {
    std::int64_t count = 0;
    std::uint64_t last = 0;
};

// What the table holds once finished, spelling by spelling.
std::map<std::string, Occurrences> Held(const FrequencyTable& table)
{
    std::map<std::string, Occurrences> held;
    for (std::size_t k = 0; k < table.SpellingCount(); ++k) {
        const auto [at, added] = held.emplace(std::string(table.SpellingText(k)),
                                              Occurrences{table.SpellingOccurrences(k), table.SpellingLastSequence(k)});
        // emplace keeps the first entry and reports false for a repeat, so a spelling stored in
        // two places fails here instead of being merged unseen.
        EXPECT_TRUE(added) << "spelling " << at->first << " held twice";
    }
    return held;
}

// Words that put the table's shortcuts to the test: many lengths around the
// eight bytes a slot holds and the sixteen compared in one step, long words
// alike but for one byte, a byte that is zero, and enough distinct ones to
// make the table grow from its smallest size several times.
std::vector<std::string> TrickyWords(std::size_t count)
{
    // The fixed seed gives the same words on each run, so a failure can be repeated.
    std::mt19937 random(20270104);
    const std::string stem = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<std::string> words;
    for (std::size_t i = 0; i < count; ++i) {
        // Lengths run from 1 to 24 and the start from 0 to 2, so at most 26 of the stem's 36
        // characters are needed and substr never cuts the word short. The index below therefore
        // stays inside the word.
        const std::size_t length = 1 + random() % 24;
        std::string word = stem.substr(random() % 3, length);
        // One of four byte values at one position allows at most 3 * 4 * (1 + ... + 24) = 3,600
        // distinct words, so 60,000 of them repeat spellings heavily.
        word[random() % length] = static_cast<char>(random() % 5 == 0 ? 0 : 'A' + random() % 3);
        words.push_back(word);
    }
    return words;
}

TEST(FrequencyTable, CountsAndLatestOccurrencesAreThoseOfAMapOfEverySpelling)
{
    const std::vector<std::string> words = TrickyWords(60'000);
    // The expected number of words may change how the table grows, but not what it counts.
    for (const std::int64_t expectedWords : {std::int64_t{0}, std::int64_t{60'000}}) {
        SCOPED_TRACE(expectedWords);
        FrequencyTable table(expectedWords);
        std::map<std::string, Occurrences> expected;
        std::uint64_t sequence = 0;
        for (const std::string& word : words) {
            const std::uint32_t spelling = table.Record(word, ++sequence);
            Occurrences& occurrences = expected[word];
            ++occurrences.count;
            occurrences.last = sequence;
            // Checked while counting goes on, so the number just returned must lead to its text
            // even right after the table has grown.
            EXPECT_EQ(table.SpellingText(spelling), word);
        }
        table.FinishCounting();
        EXPECT_EQ(Held(table).size(), expected.size());
        for (const auto& [word, held] : Held(table)) {
            // Equal sizes and every held word being expected make the two sets the same. This
            // check must come before expected[word], which would insert a missing word.
            ASSERT_TRUE(expected.contains(word));
            EXPECT_EQ(held.count, expected[word].count) << word;
            EXPECT_EQ(held.last, expected[word].last) << word;
        }
    }
}

TEST(FrequencyTable, AnUndoneRecordLeavesTheTableAsItWas)
{
    const std::string longWord = "a-spelling-longer-than-sixteen-bytes";
    // Records 1 and 2 give "known" a count of 2 and a last sequence of 2; undoing record 4 must
    // bring both back, not just the count.
    const std::map<std::string, Occurrences> before = {{"known", {2, 2}}, {longWord, {1, 3}}};
    // A short spelling already held, a long one already held, and one that the undone record
    // itself adds.
    for (const std::string& undone : {std::string("known"), longWord, std::string("new")}) {
        SCOPED_TRACE(undone);
        FrequencyTable table;
        table.Record("known", 1);
        table.Record("known", 2);
        table.Record(longWord, 3);
        table.RecordUndoable(undone, 4);
        table.UndoLastRecord();
        table.Record("later", 5);  // where an undone new spelling was
        table.FinishCounting();
        std::map<std::string, Occurrences> expected = before;
        expected["later"] = {1, 5};
        const std::map<std::string, Occurrences> held = Held(table);
        ASSERT_EQ(held.size(), expected.size());
        for (const auto& [word, occurrences] : expected) {
            ASSERT_TRUE(held.contains(word)) << word;
            EXPECT_EQ(held.at(word).count, occurrences.count) << word;
            EXPECT_EQ(held.at(word).last, occurrences.last) << word;
        }
    }
}

TEST(FrequencyTableDeathTest, BrokenPromisesOfTheCounterAreCaught)
{
#ifdef NDEBUG
    // With NDEBUG, assert expands to nothing, so no misuse below would end the process.
    GTEST_SKIP() << "asserts are off in this build";
#else
    // Each misuse starts from a fresh table holding "word" at sequence 1.
    const auto counted = [](auto&& misuse) {
        FrequencyTable table;
        table.Record("word", 1);
        misuse(table);
    };
    EXPECT_DEATH(counted([](FrequencyTable& t) { t.Record("", 2); }), "word.empty");
    // Sequence 1 has been used already; a record needs a later one.
    EXPECT_DEATH(counted([](FrequencyTable& t) { t.Record("word", 1); }), "sequence");
    EXPECT_DEATH(counted([](FrequencyTable& t) {
                     const std::string_view text = "words";
                     // The readable end given lies two bytes into a five-byte word, before the
                     // word's own end.
                     t.Record(text, 2, text.data() + 2);
                 }),
                 "readableEnd");
    EXPECT_DEATH(counted([](FrequencyTable& t) {
                     t.FinishCounting();
                     t.Record("other", 2);
                 }),
                 "recorded after FinishCounting");
    // Another Record after RecordUndoable ends the chance to undo.
    EXPECT_DEATH(counted([](FrequencyTable& t) {
                     t.RecordUndoable("other", 2);
                     t.Record("more", 3);
                     t.UndoLastRecord();
                 }),
                 "undo_");
#endif
}

}  // namespace
}  // namespace lexitally::detail
