#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace lexitally::detail {

// Counts phrases, runs of a fixed number of words, as the numbers of their
// words' spellings: a phrase is its tuple of numbers, kept with its count and
// the number of its latest occurrence. Comparing a few numbers costs far less
// than hashing and comparing the joined text of every phrase, and the table
// holds no text.
//
// Records lie in the lookup table itself, so that a lookup touches one place
// in memory: distinct phrases are many, and most lookups miss the caches.
// For the same reason a record is as small as the text allows: its count and
// latest occurrence take 32 bits each until a text has more phrases than 32
// bits can number (billions of words), and 64 bits from then on.
class PhraseTable {
public:
    // `length`: the number of words of every phrase, 2 or more.
    // `expectedWords`, the number of words about to be counted, sizes the
    // table. Past `narrowPhrases` phrases, the records widen (a parameter so
    // that a test need not count billions).
    explicit PhraseTable(std::size_t length, std::int64_t expectedWords = 0,
                         std::uint64_t narrowPhrases = std::numeric_limits<std::uint32_t>::max());

    // The next word of the text: the number of its spelling. Once there are
    // `length` words since the start or the last EndRun(), each word ends a
    // phrase, which is recorded.
    void Add(std::uint32_t spelling)
    {
        assert(!finished_ && "added after FinishCounting()");
        window_[filled_++] = spelling;
        if (filled_ >= length_ && ++batched_ == PhrasesPerBatch)
            RecordBatch();
    }

    // No phrase runs across this point: the words before it end one text.
    void EndRun();

    // Ends the counting: the records are packed one after another, numbered
    // from 0, and the lookup table goes. Nothing may be recorded afterwards.
    void FinishCounting();

    std::size_t Length() const { return length_; }
    std::size_t PhraseCount() const { return phrases_; }
    // After FinishCounting(): the spellings of phrase `k`, its count and
    // the number of its latest occurrence.
    std::span<const std::uint32_t> Words(std::size_t k) const
    {
        assert(finished_);
        return {&records_[k * stride_], length_};
    }
    std::int64_t Occurrences(std::size_t k) const
    {
        assert(finished_);
        return static_cast<std::int64_t>(CountOf(&records_[k * stride_]));
    }
    std::uint64_t LastSequence(std::size_t k) const
    {
        assert(finished_);
        return SequenceOf(&records_[k * stride_]);
    }

private:
    std::uint64_t Hash(const std::uint32_t* words) const
    {
        std::uint64_t hash = 0;
        for (std::size_t i = 0; i < length_; ++i)
            hash = (hash ^ words[i]) * 0x9E3779B97F4A7C15u;
        // The high bits depend on every word; the slot is taken from the low ones.
        hash ^= hash >> 32;
        hash *= 0xD6E8FEB86659FD93u;
        return hash ^ hash >> 32;
    }
    // After a record's words: field 0 its count, field 1 its latest
    // occurrence, each one word wide or two. The width is the same for a
    // whole text, so its branch costs little.
    std::uint64_t Field(const std::uint32_t* record, std::size_t field, bool wide) const
    {
        return wide ? Load(record + length_ + 2 * field) : record[length_ + field];
    }
    void SetField(std::uint32_t* record, std::size_t field, std::uint64_t value, bool wide) const
    {
        if (wide)
            Store(record + length_ + 2 * field, value);
        else
            record[length_ + field] = static_cast<std::uint32_t>(value);
    }
    std::uint64_t CountOf(const std::uint32_t* record) const { return Field(record, 0, wide_); }
    std::uint64_t SequenceOf(const std::uint32_t* record) const { return Field(record, 1, wide_); }
    void SetCountAndSequence(std::uint32_t* record, std::uint64_t count, std::uint64_t sequence) const
    {
        SetField(record, 0, count, wide_);
        SetField(record, 1, sequence, wide_);
    }
    static std::uint64_t Load(const std::uint32_t* at)
    {
        std::uint64_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    static void Store(std::uint32_t* at, std::uint64_t value) { std::memcpy(at, &value, sizeof value); }
    // Distinct phrases are many, so most lookups miss the caches. One by one,
    // each would wait for its slot; the slots of a batch of phrases are
    // fetched together first, so that the waits overlap.
    static constexpr std::size_t PhrasesPerBatch = 32;
    // Records the batch's phrases; the words that may begin the next
    // phrases stay.
    void RecordBatch();
    void RecordOne(const std::uint32_t* words, std::uint64_t hash, std::uint64_t sequence);
    void Rebuild(std::size_t slots, bool wide);
    void Grow();
    void Widen();

    std::size_t length_;
    std::uint64_t narrowPhrases_;
    bool wide_ = false;
    std::size_t stride_;  // a record: the words, the count, the latest occurrence's number
    std::size_t mask_;
    std::size_t phrases_ = 0;
    std::vector<std::uint32_t> records_;  // a count of 0 marks a free slot
    bool finished_ = false;
    // The words of the phrases not yet recorded, in the order of the text:
    // batch phrase i is the `length_` words from window_[i]. Consecutive
    // phrases share all their words but one, so the window holds each word
    // once, and adding a word copies nothing.
    std::vector<std::uint32_t> window_;
    std::size_t filled_ = 0;
    std::size_t batched_ = 0;
    std::uint64_t sequence_ = 0;  // the number of phrases recorded so far
};

}  // namespace lexitally::detail
