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
        if (Find(word, key, slot)) {
            CountAgain(slots_[slot], sequence);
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

    // Ends the counting: each spelling's count and latest occurrence leave
    // its slot for its record, and the lookup table goes, leaving the
    // spellings for the ranking. Nothing may be recorded afterwards.
    void FinishCounting();

    // The distinct spellings in the order they were first met; their counts
    // and latest occurrences once the counting is finished.
    std::size_t SpellingCount() const { return spellings_.size(); }
    std::string_view SpellingText(std::size_t k) const { return {spellings_[k].bytes, spellings_[k].length}; }
    std::int64_t SpellingOccurrences(std::size_t k) const
    {
        assert(slots_.empty() && "counts read before FinishCounting()");
        return spellings_[k].count;
    }
    std::uint64_t SpellingLastSequence(std::size_t k) const
    {
        assert(slots_.empty() && "occurrences read before FinishCounting()");
        return spellings_[k].lastSequence;
    }

    // Sets the count of spelling `k` once the counting is finished, for a
    // table of spellings counted elsewhere.
    void SetOccurrences(std::size_t k, std::int64_t count)
    {
        assert(slots_.empty() && "count set before FinishCounting()");
        spellings_[k].count = count;
    }

    // A word as RankWords (RankingOrder.h) ranks the table's spellings.
    struct RankedWord {
        std::string_view word;  // valid while the table lives
        std::int64_t count;
    };

private:
    struct Spelling {
        const char* bytes;
        std::int64_t count;          // set by FinishCounting()
        std::uint64_t lastSequence;  // set by FinishCounting()
        std::uint32_t length;
    };
    // A slot holds what counting a word again needs: the first eight bytes,
    // which decide most words, the length (up to 255) with 24 bits of the
    // hash, which rule out most other spellings of a longer word, and
    // the count and latest occurrence. A word met again is counted in its
    // slot, one cache line; eight-byte slots that led to the spelling's
    // record cost a second miss for every word (whole process in turns, 31
    // pairs, medians: en-5mb 0.94x the wall time, brown 0.94x, nlp 0.95x,
    // en-1mb 0.95x; ru, whose longer words are compared in the record too,
    // 1.02x).
    struct alignas(32) Slot {
        std::uint64_t head;
        std::int64_t count;
        std::uint64_t lastSequence;
        std::uint32_t lengthAndHash;
        std::uint32_t spelling;  // index + 1; 0 marks a free slot
    };
    // One more occurrence of a recorded spelling, numbered `sequence`.
    static void CountAgain(Slot& slot, std::uint64_t sequence)
    {
        assert(sequence > slot.lastSequence);
        ++slot.count;
        slot.lastSequence = sequence;
    }
    // The hash's low bits, those a slot's place comes from: a table of up to
    // 2^24 slots grows without reading a spelling (see Grow).
    static constexpr std::uint32_t SlotHashMask = (std::uint32_t{1} << 24) - 1;
    static std::uint32_t LengthAndHash(std::size_t length, std::uint64_t hash)
    {
        return static_cast<std::uint32_t>(std::min<std::size_t>(length, 255) << 24 | (hash & SlotHashMask));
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
    // Whether `word` is recorded; `slotIndex` is then its slot, else the free
    // slot where the search ended.
    [[gnu::always_inline]] bool Find(std::string_view word, const bytehash::HeadAndHash& key, std::size_t& slotIndex)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
        const std::uint32_t lengthAndHash = LengthAndHash(word.size(), key.hash);
        for (std::size_t i = key.hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.spelling == 0) {
                slotIndex = i;
                return false;
            }
            if (slot.lengthAndHash != lengthAndHash || slot.head != key.head)
                continue;
            if (word.size() <= 8 || SameTail(spellings_[slot.spelling - 1], bytes, word.size())) {
                slotIndex = i;
                return true;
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
        std::size_t slot = 0;
        std::uint64_t lastSequence = 0;  // when counted into a known spelling: the one it had before
    } undo_;
};

}  // namespace lexitally::detail
