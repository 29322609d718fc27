#include "detail/FrequencyTable.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <string>

#include "detail/ByteHash.h"

namespace lexitally::detail {

namespace {

constexpr std::size_t MinimumSlots = 1024;
constexpr std::size_t ArenaChunk = 64 * 1024;

// The head and hash of a word whose bytes end where it ends (Record() alone
// may read past the end).
bytehash::HeadAndHash KeyOf(std::string_view word)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
    return bytehash::Hash(bytes, word.size(), bytes + word.size());
}

}  // namespace

namespace {

// Room for the distinct words of a text of `words` words at half load: texts
// have some twenty-odd times the square root of their length in distinct words
// (Heaps' law), and never more than their words.
std::size_t SlotsFor(std::int64_t words)
{
    if (words <= 0)
        return MinimumSlots;
    const double distinct = std::min(static_cast<double>(words), 25.0 * std::sqrt(static_cast<double>(words)));
    return std::max(MinimumSlots, std::bit_ceil(static_cast<std::size_t>(2 * distinct)));
}

}  // namespace

FrequencyTable::FrequencyTable(std::int64_t expectedWords)
    : slots_(SlotsFor(expectedWords), Slot{}), mask_(slots_.size() - 1)
{}

FrequencyTable::~FrequencyTable() = default;

std::size_t FrequencyTable::Insert(std::string_view word, std::uint64_t head, std::uint64_t hash,
                                   std::uint64_t sequence, const char* stored)
{
    // Grown at three quarters full rather than half: a text with many more
    // distinct words than expected (nlp) then grows the table once, not twice,
    // and ends with half the slots, which its lookups find in the cache more
    // often (nlp, whole process in turns against growing at half: 0.79 to
    // 0.97 of the wall time in four runs of 31 to 41 pairs; the other texts,
    // whose tables end the same size, within the machine's noise).
    if (4 * (spellings_.size() + 1) > 3 * slots_.size())
        Grow();
    spellings_.push_back(
        Spelling{stored != nullptr ? stored : Store(word), 0, 0, static_cast<std::uint32_t>(word.size())});
    return Place(
        Slot{head, 1, sequence, LengthAndHash(word.size(), hash), static_cast<std::uint32_t>(spellings_.size())}, hash,
        slots_);
}

std::size_t FrequencyTable::Place(const Slot& slot, std::uint64_t hash, std::vector<Slot>& slots)
{
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    while (slots[i].spelling != 0)
        i = (i + 1) & mask;
    slots[i] = slot;
    return i;
}

bool FrequencyTable::RecordInPlace(std::string_view word, std::uint64_t sequence)
{
    assert(!word.empty());
    assert(!slots_.empty() && "recorded after FinishCounting()");
    const bytehash::HeadAndHash key = KeyOf(word);
    std::size_t slot = 0;
    if (Find(word, key, slot)) {
        CountAgain(slots_[slot], sequence);
        return false;
    }
    Insert(word, key.head, key.hash, sequence, word.data());
    return true;
}

void FrequencyTable::RecordUndoable(std::string_view word, std::uint64_t sequence)
{
    assert(!word.empty());
    assert(!slots_.empty() && "recorded after FinishCounting()");
    const bytehash::HeadAndHash key = KeyOf(word);
    std::size_t slot = 0;
    if (Find(word, key, slot)) {
        undo_ = Undo{false, slot, slots_[slot].lastSequence};
        CountAgain(slots_[slot], sequence);
        return;
    }
    undo_ = Undo{true, Insert(word, key.head, key.hash, sequence), 0};
}

void FrequencyTable::UndoLastRecord()
{
    // A record in between would have moved the latest spelling or sequence on.
    assert(!slots_.empty() && "undone after FinishCounting()");
    assert(undo_.inserted ? slots_[undo_.slot].spelling == spellings_.size()
                          : slots_[undo_.slot].lastSequence > undo_.lastSequence);
    if (!undo_.inserted) {
        Slot& s = slots_[undo_.slot];
        --s.count;
        s.lastSequence = undo_.lastSequence;
        return;
    }
    // The word was the last one placed, so no other word's probe sequence
    // runs through its slot: the slot can simply be freed.
    slots_[undo_.slot] = Slot{};
    const Spelling& s = spellings_[spellings_.size() - 1];
    if (s.bytes + s.length == arenaNext_) {
        arenaNext_ -= s.length;
        arenaLeft_ += s.length;
    }
    spellings_.pop_back();
}

void FrequencyTable::FinishCounting()
{
    for (const Slot& slot : slots_)
        if (slot.spelling != 0) {
            Spelling& s = spellings_[slot.spelling - 1];
            s.count = slot.count;
            s.lastSequence = slot.lastSequence;
        }
    std::vector<Slot>().swap(slots_);  // assigning {} would keep the memory
    mask_ = 0;
}

std::uint64_t FrequencyTable::HashOf(const Spelling& s) { return KeyOf({s.bytes, s.length}).hash; }

void FrequencyTable::Grow()
{
    std::vector<Slot> slots(slots_.size() * 2, Slot{});
    // Each slot keeps the bits of its hash that place it among up to 2^24
    // slots: growing then reads the slots alone, in order, not every
    // spelling's bytes (engine_bench BM_Count, whose table grows from 1024
    // slots: ru 7.7 ms against 8.9, nlp 19.1 against 20.3, en-5mb 8.7
    // against 9.4).
    const bool slotsPlace = slots.size() <= std::size_t{SlotHashMask} + 1;
    for (const Slot& slot : slots_)
        if (slot.spelling != 0)
            Place(slot, slotsPlace ? slot.lengthAndHash & SlotHashMask : HashOf(spellings_[slot.spelling - 1]), slots);
    slots_ = std::move(slots);
    mask_ = slots_.size() - 1;
}

const char* FrequencyTable::Store(std::string_view word)
{
    if (word.size() > arenaLeft_) {
        const std::size_t size = std::max(ArenaChunk, word.size());
        arena_.push_back(std::make_unique_for_overwrite<char[]>(size));
        arenaNext_ = arena_.back().get();
        arenaLeft_ = size;
    }
    char* stored = arenaNext_;
    std::memcpy(stored, word.data(), word.size());
    arenaNext_ += word.size();
    arenaLeft_ -= word.size();
    return stored;
}

}  // namespace lexitally::detail
