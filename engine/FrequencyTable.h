#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "ByteHash.h"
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
    // `expectedWords`, the number of words about to be counted, sizes the
    // lookup table for the distinct words such a text usually has.
    explicit FrequencyTable(const Collator& collator, std::int64_t expectedWords = 0);
    ~FrequencyTable();
    FrequencyTable(const FrequencyTable&) = delete;
    FrequencyTable& operator=(const FrequencyTable&) = delete;

    // Records one occurrence of the non-empty `word`; `sequence` grows with
    // every occurrence. Bytes from word.data() up to `readableEnd` (at least
    // the word's end) may be read, which lets short words be hashed in one load.
    // Inlined into the counting loop: a call per word would cost as much as
    // the lookup itself.
    [[gnu::always_inline]] void Record(std::string_view word, std::uint64_t sequence, const char* readableEnd)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
        const std::size_t length = word.size();
        const bytehash::HeadAndHash key =
            bytehash::Hash(bytes, length, reinterpret_cast<const unsigned char*>(readableEnd));
        const std::uint32_t lengthAndHash = LengthAndHash(length, key.hash);
        for (std::size_t i = key.hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.spelling == 0)
                break;
            if (slot.head != key.head || slot.lengthAndHash != lengthAndHash)
                continue;
            Spelling& s = spellings_[slot.spelling - 1];
            if (length <= 8 || SameTail(s, bytes, length)) {
                ++s.count;
                s.lastSequence = sequence;
                return;
            }
        }
        Insert(word, key.head, key.hash, sequence);
    }
    void Record(std::string_view word, std::uint64_t sequence)
    {
        Record(word, sequence, word.data() + word.size());
    }

    bool Empty() const { return spellings_.empty(); }

    // Ends the counting: the lookup table goes, leaving the spellings and
    // their counts for the ranking. Nothing may be recorded afterwards.
    void FinishCounting()
    {
        // Not `slots_ = {}`: that assigns an empty list and keeps the storage.
        std::vector<Slot>().swap(slots_);
        mask_ = 0;
    }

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
        std::uint64_t hash;
        std::int64_t count;
        std::uint64_t lastSequence;
        std::uint32_t length;
    };
    // What a lookup compares first, so that most words are settled by one
    // memory access: the first eight bytes, and the length (up to 255) with
    // 24 bits of the hash. For words of up to eight bytes that is the word.
    struct Slot {
        std::uint64_t head;
        std::uint32_t lengthAndHash;
        std::uint32_t spelling;  // index + 1; 0 marks a free slot
    };
    static std::uint32_t LengthAndHash(std::size_t length, std::uint64_t hash)
    {
        return static_cast<std::uint32_t>(std::min<std::size_t>(length, 255) << 24 | hash >> 40);
    }

    // Whether a spelling whose first eight bytes match is `bytes`.
    static bool SameTail(const Spelling& s, const unsigned char* bytes, std::size_t length)
    {
        if (s.length != length)
            return false;
        if (length <= 16)  // the last eight bytes, overlapping the first
            return bytehash::Load64(reinterpret_cast<const unsigned char*>(s.bytes) + length - 8) ==
                   bytehash::Load64(bytes + length - 8);
        return std::memcmp(s.bytes + 8, bytes + 8, length - 8) == 0;
    }
    [[gnu::noinline]] void Insert(std::string_view word, std::uint64_t head, std::uint64_t hash,
                                  std::uint64_t sequence);
    void Grow();
    static void Place(const Slot& slot, std::uint64_t hash, std::vector<Slot>& slots);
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
