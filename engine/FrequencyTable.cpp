#include "FrequencyTable.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <cstring>
#include <string>

namespace lexitally {

namespace {

inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t Load64(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

constexpr std::uint64_t kSeed0 = 0xa0761d6478bd642full;
constexpr std::uint64_t kSeed1 = 0xe7037ed1a0b428dbull;
constexpr std::uint64_t kSeed2 = 0x8ebc6af09c88c6e3ull;

// A word's first (up to) eight bytes, zero-padded, and a hash of all of it.
// Short words, most of a text, take one load: bytes between the word's end
// and `limit` may be read but do not take part.
struct WordKey {
    std::uint64_t head;
    std::uint64_t hash;
};

inline WordKey KeyOf(const unsigned char* p, std::size_t n, const unsigned char* limit)
{
    std::uint64_t head;
    if (limit - p >= 8) {
        head = Load64(p);
        if (n < 8)
            head &= (std::uint64_t{1} << (8 * n)) - 1;  // little-endian: keep the first n bytes
    } else {
        head = 0;
        std::memcpy(&head, p, n < 8 ? n : 8);
    }
    std::uint64_t h = Mix(head ^ kSeed2, n ^ kSeed1);
    if (n > 8) {
        const unsigned char* const end = p + n;
        for (p += 8; end - p > 8; p += 8)
            h = Mix(Load64(p) ^ kSeed2, h ^ kSeed1);
        h = Mix(Load64(end - 8) ^ kSeed0, h ^ kSeed2);  // the last 8 bytes, overlapping
    }
    return {head, h};
}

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
    const WordKey key = KeyOf(bytes, length, reinterpret_cast<const unsigned char*>(readableEnd));
    const auto fingerprint = static_cast<std::uint32_t>(key.hash >> 32);
    for (std::size_t i = key.hash & mask_;; i = (i + 1) & mask_) {
        const Slot slot = slots_[i];
        if (slot.spelling == 0)
            break;
        if (slot.fingerprint != fingerprint)
            continue;
        Spelling& s = spellings_[slot.spelling - 1];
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

std::vector<FrequencyTable::RankedWord> FrequencyTable::Ranked() const
{
    // Sort keys of all spellings, end to end in one buffer.
    std::string keyBytes;
    std::vector<std::size_t> keyEnds(spellings_.size());
    for (std::size_t k = 0; k < spellings_.size(); ++k) {
        const Spelling& s = spellings_[k];
        collator_->AppendSortKey(std::string_view(s.bytes, s.length), keyBytes);
        keyEnds[k] = keyBytes.size();
    }
    const auto keyOf = [&](std::size_t k) {
        const std::size_t begin = k == 0 ? 0 : keyEnds[k - 1];
        return std::string_view(keyBytes).substr(begin, keyEnds[k] - begin);
    };

    // Spellings with equal keys are one word: add up their counts and keep
    // the spelling met last.
    struct Word {
        std::size_t latest;  // spelling
        std::size_t keyed;   // a spelling whose key stands for the word
        std::int64_t count;
    };
    std::vector<Word> words;
    {
        std::vector<std::uint32_t> slots(std::bit_ceil(2 * spellings_.size() + 2), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t k = 0; k < spellings_.size(); ++k) {
            const Spelling& s = spellings_[k];
            const std::string_view key = keyOf(k);
            const auto* keyData = reinterpret_cast<const unsigned char*>(key.data());
            std::size_t i = KeyOf(keyData, key.size(), keyData + key.size()).hash & mask;
            for (; slots[i] != 0; i = (i + 1) & mask) {
                Word& w = words[slots[i] - 1];
                if (keyOf(w.keyed) == key)
                    break;
            }
            if (slots[i] == 0) {
                words.push_back(Word{k, k, s.count});
                slots[i] = static_cast<std::uint32_t>(words.size());
                continue;
            }
            Word& w = words[slots[i] - 1];
            w.count += s.count;
            if (s.lastSequence > spellings_[w.latest].lastSequence)
                w.latest = k;
        }
    }

    // Counts descending, then word keys ascending; the first eight key bytes,
    // read big-endian, settle most comparisons without touching the keys.
    struct Ordered {
        std::int64_t count;
        std::uint64_t keyHead;
        std::size_t word;
    };
    std::vector<Ordered> ordered(words.size());
    for (std::size_t w = 0; w < words.size(); ++w) {
        const std::string_view key = keyOf(words[w].keyed);
        std::uint64_t head = 0;
        for (std::size_t i = 0; i < 8; ++i)
            head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0);
        ordered[w] = Ordered{words[w].count, head, w};
    }
    std::sort(ordered.begin(), ordered.end(), [&](const Ordered& a, const Ordered& b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (a.keyHead != b.keyHead)
            return a.keyHead < b.keyHead;
        return keyOf(words[a.word].keyed) < keyOf(words[b.word].keyed);
    });
    std::vector<std::size_t> order(words.size());
    for (std::size_t i = 0; i < ordered.size(); ++i)
        order[i] = ordered[i].word;

    // Within a count, the items "word=count" are what is ordered. Two items
    // order as their words do unless the primary weights of one word are a
    // prefix of the other's (then "=" and the count take part). Words sharing
    // such a prefix stand together in key order, so only those runs need the
    // keys of their whole items.
    const auto primaryOf = [&](std::size_t w) {
        const std::string_view key = keyOf(words[w].keyed);
        return key.substr(0, key.find('\x01'));
    };
    std::string item;
    std::string itemKeys;
    std::vector<std::pair<std::size_t, std::size_t>> itemKeyRanges;  // into itemKeys, per run member
    const auto sortByItems = [&](std::size_t first, std::size_t last) {
        itemKeys.clear();
        itemKeyRanges.clear();
        for (std::size_t i = first; i < last; ++i) {
            const Spelling& s = spellings_[words[order[i]].latest];
            item.assign(s.bytes, s.length).append("=").append(std::to_string(words[order[i]].count));
            const std::size_t begin = itemKeys.size();
            collator_->AppendSortKey(item, itemKeys);
            itemKeyRanges.emplace_back(begin, itemKeys.size() - begin);
        }
        std::vector<std::size_t> local(last - first);
        std::iota(local.begin(), local.end(), std::size_t{0});
        std::stable_sort(local.begin(), local.end(), [&](std::size_t a, std::size_t b) {
            const auto [ab, al] = itemKeyRanges[a];
            const auto [bb, bl] = itemKeyRanges[b];
            return std::string_view(itemKeys).substr(ab, al) < std::string_view(itemKeys).substr(bb, bl);
        });
        std::vector<std::size_t> members(order.begin() + static_cast<std::ptrdiff_t>(first),
                                         order.begin() + static_cast<std::ptrdiff_t>(last));
        for (std::size_t i = 0; i < local.size(); ++i)
            order[first + i] = members[local[i]];
    };
    for (std::size_t runStart = 0; runStart < order.size();) {
        std::size_t runEnd = runStart + 1;
        while (runEnd < order.size() && words[order[runEnd]].count == words[order[runStart]].count)
            ++runEnd;
        for (std::size_t clusterStart = runStart; clusterStart < runEnd;) {
            const std::string_view root = primaryOf(order[clusterStart]);
            std::size_t clusterEnd = clusterStart + 1;
            while (clusterEnd < runEnd && primaryOf(order[clusterEnd]).starts_with(root))
                ++clusterEnd;
            if (clusterEnd - clusterStart > 1)
                sortByItems(clusterStart, clusterEnd);
            clusterStart = clusterEnd;
        }
        // Descending collation order within the count.
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(runStart),
                     order.begin() + static_cast<std::ptrdiff_t>(runEnd));
        runStart = runEnd;
    }

    std::vector<RankedWord> ranked;
    ranked.reserve(order.size());
    for (std::size_t w : order) {
        const Spelling& s = spellings_[words[w].latest];
        ranked.push_back(RankedWord{std::string_view(s.bytes, s.length), words[w].count});
    }
    return ranked;
}

}  // namespace lexitally
