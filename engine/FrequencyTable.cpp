/*
 * Counts exact byte spellings in a hash table with linear probing. Record either raises the count
 * of a spelling it finds or hands the word to Insert, which copies the bytes through Store and
 * appends a new entry. Slots hold a hash fingerprint and a one-based index into spellings_, so
 * Grow can rebuild them from the stored hashes alone. Ranked leaves the merging and ordering to
 * RankWords.
 */
#include "FrequencyTable.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ByteHash.h"
#include "RankingOrder.h"

namespace lexitally {

namespace {

// Must be a power of two: the mask is the size minus one, and Grow keeps this by doubling.
constexpr std::size_t kInitialSlots = 1024;
constexpr std::size_t kArenaChunk = 64 * 1024;

}  // namespace

FrequencyTable::FrequencyTable(const Collator& collator)
    : collator_(&collator), slots_(kInitialSlots, Slot{0, 0}), mask_(kInitialSlots - 1)
{
}

FrequencyTable::~FrequencyTable() = default;

void FrequencyTable::Record(std::string_view word, std::uint64_t sequence, const char* readableEnd)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
    const std::size_t length = word.size();
    const bytehash::HeadAndHash key =
        bytehash::Hash(bytes, length, reinterpret_cast<const unsigned char*>(readableEnd));
    // The low bits of the hash choose the slot, so the high half tells apart words that collide
    // there.
    const auto fingerprint = static_cast<std::uint32_t>(key.hash >> 32);
    for (std::size_t i = key.hash & mask_;; i = (i + 1) & mask_) {
        const Slot slot = slots_[i];
        if (slot.spelling == 0)
            break;
        if (slot.fingerprint != fingerprint)
            continue;
        Spelling& s = spellings_[slot.spelling - 1];
        // Equal heads and lengths settle words of up to eight bytes; of a 12-byte word, the last
        // four are still compared.
        if (s.head == key.head && s.length == length &&
            (length <= 8 || std::memcmp(s.bytes + 8, bytes + 8, length - 8) == 0)) {
            ++s.count;
            s.lastSequence = sequence;
            return;
        }
    }
    Insert(word, key.head, key.hash, sequence);
}

void FrequencyTable::Insert(std::string_view word, std::uint64_t head, std::uint64_t hash, std::uint64_t sequence)
{
    // Keeps at least half the slots free, so every probe meets a free one and ends. With 1024
    // slots, the 513th spelling doubles the table first. This must come before the slot is chosen,
    // as Grow changes mask_.
    if (2 * (spellings_.size() + 1) > slots_.size())
        Grow();
    spellings_.push_back(
        Spelling{Store(word), static_cast<std::uint32_t>(word.size()), head, hash, 1, sequence});
    std::size_t i = hash & mask_;
    while (slots_[i].spelling != 0)
        i = (i + 1) & mask_;
    slots_[i] = Slot{static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(spellings_.size())};
}

void FrequencyTable::Grow()
{
    std::vector<Slot> slots(slots_.size() * 2, Slot{0, 0});
    const std::size_t mask = slots.size() - 1;
    // The spellings are known to be distinct, so a free slot is enough and no bytes are compared.
    for (std::size_t k = 0; k < spellings_.size(); ++k) {
        const std::uint64_t hash = spellings_[k].hash;
        std::size_t i = hash & mask;
        while (slots[i].spelling != 0)
            i = (i + 1) & mask;
        slots[i] = Slot{static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(k + 1)};
    }
    slots_ = std::move(slots);
    mask_ = mask;
}

const char* FrequencyTable::Store(std::string_view word)
{
    if (word.size() > arenaLeft_) {
        // A word longer than a chunk gets a block of its own size. Earlier blocks never move, so
        // pointers already handed out stay valid.
        const std::size_t size = std::max(kArenaChunk, word.size());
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

std::vector<FrequencyTable::RankedWord> FrequencyTable::Ranked() const { return RankWords(*this, *collator_); }

}  // namespace lexitally
