#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ChunkedVector.h"
#include "Collator.h"

namespace lexitally {

// Counts the words of one ranking run. Words are matched by the collator
// (letter case ignored) and keep the spelling of their latest occurrence.
//
// Counting is the hot path, so it works on exact spellings only: a hash table
// of distinct byte strings, each with its count and the number of its latest
// occurrence. Spellings are merged into words by the collator once, when the
// ranking is read out (see RankingOrder).
class FrequencyTable {
public:
    explicit FrequencyTable(const Collator& collator);
    ~FrequencyTable();
    FrequencyTable(const FrequencyTable&) = delete;
    FrequencyTable& operator=(const FrequencyTable&) = delete;

    // Records one occurrence of the non-empty `word`; `sequence` grows with
    // every occurrence. Bytes from word.data() up to `readableEnd` (at least
    // the word's end) may be read, which lets short words be hashed in one load.
    void Record(std::string_view word, std::uint64_t sequence, const char* readableEnd);
    void Record(std::string_view word, std::uint64_t sequence)
    {
        Record(word, sequence, word.data() + word.size());
    }

    bool Empty() const { return spellings_.empty(); }

    // The distinct spellings in the order they were first met.
    std::size_t SpellingCount() const { return spellings_.size(); }
    std::string_view SpellingText(std::size_t k) const { return {spellings_[k].bytes, spellings_[k].length}; }
    std::int64_t SpellingOccurrences(std::size_t k) const { return spellings_[k].count; }
    std::uint64_t SpellingLastSequence(std::size_t k) const { return spellings_[k].lastSequence; }

    struct RankedWord {
        std::string_view word;  // valid while the table lives
        std::int64_t count;
    };
    // One entry per distinct word, most frequent first; among equal counts
    // the reverse of the collation order of the items "word=count".
    std::vector<RankedWord> Ranked() const;

private:
    struct Spelling {
        const char* bytes;
        std::uint32_t length;
        std::uint64_t head;  // the first (up to) eight bytes, zero-padded
        std::uint64_t hash;
        std::int64_t count;
        std::uint64_t lastSequence;
    };
    struct Slot {
        std::uint32_t fingerprint;
        std::uint32_t spelling;  // index + 1; 0 marks a free slot
    };

    void Insert(std::string_view word, std::uint64_t head, std::uint64_t hash, std::uint64_t sequence);
    void Grow();
    const char* Store(std::string_view word);

    const Collator* collator_;
    std::vector<Slot> slots_;
    std::size_t mask_;
    ChunkedVector<Spelling> spellings_;
    std::vector<std::unique_ptr<char[]>> arena_;
    char* arenaNext_ = nullptr;
    std::size_t arenaLeft_ = 0;
};

}  // namespace lexitally
