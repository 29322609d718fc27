#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "detail/ByteHash.h"
#include "detail/ChunkedVector.h"

namespace lexitally::detail {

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
    explicit FrequencyTable(std::int64_t expectedWords = 0);
    ~FrequencyTable();
    FrequencyTable(const FrequencyTable&) = delete;
    FrequencyTable& operator=(const FrequencyTable&) = delete;

    // Records one occurrence of the non-empty `word`; `sequence` grows with
    // every occurrence. Bytes from word.data() up to `readableEnd` (at least
    // the word's end) may be read, which lets short words be hashed in one load.
    // Inlined into the counting loop: a call per word would cost as much as
    // the lookup itself. Returns the number of the word's spelling (see
    // SpellingText).
    [[gnu::always_inline]] std::uint32_t Record(std::string_view word, std::uint64_t sequence, const char* readableEnd)
    {
        assert(!word.empty());
        assert(readableEnd >= word.data() + word.size());
        assert(!slots_.empty() && "recorded after FinishCounting()");
        const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
        const bytehash::HeadAndHash key =
            bytehash::Hash(bytes, word.size(), reinterpret_cast<const unsigned char*>(readableEnd));
        std::size_t slot;
        if (Spelling* s = Find(word, key, slot)) {
            assert(sequence > s->lastSequence);
            ++s->count;
            s->lastSequence = sequence;
            return slots_[slot].spelling - 1;
        }
        Insert(word, key.head, key.hash, sequence);
        return static_cast<std::uint32_t>(spellings_.size() - 1);
    }
    std::uint32_t Record(std::string_view word, std::uint64_t sequence)
    {
        return Record(word, sequence, word.data() + word.size());
    }

    // Record(), for a word whose bytes stay where they are as long as the
    // table lives, so that a long one need not be copied. Returns whether the
    // table now refers to them (false: the spelling was known already).
    bool RecordInPlace(std::string_view word, std::uint64_t sequence);

    // Record(), remembering what it changed so that UndoLastRecord() can take
    // it back: a word is recorded before events are processed and taken
    // back if they stop the counting, which spares keeping a copy of it
    // while handlers may replace the text.
    void RecordUndoable(std::string_view word, std::uint64_t sequence);
    // Takes back the RecordUndoable() just made; nothing may come between.
    void UndoLastRecord();

    // Ends the counting: the lookup table goes, leaving the spellings and
    // their counts for the ranking. Nothing may be recorded afterwards.
    void FinishCounting()
    {
        std::vector<Slot>().swap(slots_);  // assigning {} would keep the memory
        mask_ = 0;
    }

    // The distinct spellings in the order they were first met.
    std::size_t SpellingCount() const { return spellings_.size(); }
    std::string_view SpellingText(std::size_t k) const { return {spellings_[k].bytes, spellings_[k].length}; }
    std::int64_t SpellingOccurrences(std::size_t k) const { return spellings_[k].count; }
    std::uint64_t SpellingLastSequence(std::size_t k) const { return spellings_[k].lastSequence; }

    // Sets the count of spelling `k`, for a table that counts spellings
    // counted elsewhere.
    void SetOccurrences(std::size_t k, std::int64_t count) { spellings_[k].count = count; }

    // A word as RankWords (RankingOrder.h) ranks the table's spellings.
    struct RankedWord {
        std::string_view word;  // valid while the table lives
        std::int64_t count;
    };

private:
    struct Spelling {
        const char* bytes;
        std::uint64_t head;  // the first eight bytes, as the hash gives them
        std::int64_t count;
        std::uint64_t lastSequence;
        std::uint32_t length;
    };
    // Eight bytes, so that the table stays small enough for the caches: the
    // length (up to 255) with 24 bits of the hash, which rules out almost
    // every other spelling before its record is read.
    struct Slot {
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
    // Returns the slot that now holds the word. `stored`: the word's bytes
    // where they are kept already, or null to keep a copy.
    [[gnu::noinline]] std::size_t Insert(std::string_view word, std::uint64_t head, std::uint64_t hash,
                                         std::uint64_t sequence, const char* stored = nullptr);
    // The spelling that is `word`, if recorded, and its slot; else null and
    // the free slot where the search ended.
    [[gnu::always_inline]] Spelling* Find(std::string_view word, const bytehash::HeadAndHash& key,
                                          std::size_t& slotIndex)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
        const std::uint32_t lengthAndHash = LengthAndHash(word.size(), key.hash);
        for (std::size_t i = key.hash & mask_;; i = (i + 1) & mask_) {
            const Slot slot = slots_[i];
            if (slot.spelling == 0) {
                slotIndex = i;
                return nullptr;
            }
            if (slot.lengthAndHash != lengthAndHash)
                continue;
            Spelling& s = spellings_[slot.spelling - 1];
            if (s.head != key.head)
                continue;
            if (word.size() <= 8 || SameTail(s, bytes, word.size())) {
                slotIndex = i;
                return &s;
            }
        }
    }
    // Not kept: growing the table is rare enough to work it out again.
    static std::uint64_t HashOf(const Spelling& s);
    void Grow();
    static std::size_t Place(const Slot& slot, std::uint64_t hash, std::vector<Slot>& slots);
    const char* Store(std::string_view word);

    std::vector<Slot> slots_;
    std::size_t mask_;
    ChunkedVector<Spelling> spellings_;
    std::vector<std::unique_ptr<char[]>> arena_;
    char* arenaNext_ = nullptr;
    std::size_t arenaLeft_ = 0;

    // What RecordUndoable() changed.
    struct Undo {
        bool inserted = false;
        std::size_t slot = 0;            // when inserted
        std::size_t spelling = 0;        // when counted into an existing one
        std::uint64_t lastSequence = 0;  // the one it had before
    } undo_;
};

}  // namespace lexitally::detail
