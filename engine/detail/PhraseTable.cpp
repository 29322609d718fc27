#include "detail/PhraseTable.h"

#include <algorithm>
#include <bit>

namespace lexitally::detail {

namespace {

constexpr std::size_t MinimumSlots = 1024;

// Room at half load for a quarter of the words as distinct phrases, about
// what English prose has for pairs of words: a table that starts small
// would be copied over and over as it grows.
std::size_t SlotsFor(std::int64_t words)
{
    return std::max(MinimumSlots, std::bit_ceil(static_cast<std::size_t>(std::max<std::int64_t>(words, 0)) / 2));
}

}  // namespace

PhraseTable::PhraseTable(std::size_t length, std::int64_t expectedWords, std::uint64_t narrowPhrases)
    : length_(length),
      narrowPhrases_(narrowPhrases),
      stride_(length + 2),
      mask_(SlotsFor(expectedWords) - 1),
      records_((mask_ + 1) * stride_, 0),
      window_(PhrasesPerBatch + length - 1)
{
    assert(length >= 2);
}

void PhraseTable::RecordBatch()
{
    std::uint64_t hashes[PhrasesPerBatch];
    for (std::size_t i = 0; i < batched_; ++i) {
        hashes[i] = Hash(&window_[i]);
        __builtin_prefetch(&records_[(hashes[i] & mask_) * stride_], 1);
    }
    if (!wide_ && sequence_ + batched_ > narrowPhrases_)
        Widen();
    for (std::size_t i = 0; i < batched_; ++i)
        RecordOne(&window_[i], hashes[i], ++sequence_);
    // The last length - 1 words begin the next phrase.
    if (batched_ > 0)
        std::copy(window_.begin() + static_cast<std::ptrdiff_t>(batched_),
                  window_.begin() + static_cast<std::ptrdiff_t>(filled_), window_.begin());
    filled_ -= batched_;
    batched_ = 0;
}

void PhraseTable::EndRun()
{
    RecordBatch();
    filled_ = 0;
}

void PhraseTable::RecordOne(const std::uint32_t* words, std::uint64_t hash, std::uint64_t sequence)
{
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
        std::uint32_t* record = &records_[slot * stride_];
        const std::uint64_t count = CountOf(record);
        if (count == 0) {
            if (4 * (phrases_ + 1) > 3 * (mask_ + 1)) {  // three quarters full
                Grow();
                RecordOne(words, hash, sequence);
                return;
            }
            std::memcpy(record, words, length_ * sizeof *words);
            SetCountAndSequence(record, 1, sequence);
            ++phrases_;
            return;
        }
        // Word by word: a memcmp call for a few words costs more than this loop.
        std::size_t same = 0;
        while (same < length_ && record[same] == words[same])
            ++same;
        if (same == length_) {
            assert(sequence > SequenceOf(record));
            SetCountAndSequence(record, count + 1, sequence);
            return;
        }
    }
}

// Moves the records into a table of `slots` slots, their fields `wide` or not.
void PhraseTable::Rebuild(std::size_t slots, bool wide)
{
    const bool wasWide = wide_;
    const std::size_t oldStride = stride_;
    stride_ = length_ + (wide ? 4 : 2);
    std::vector<std::uint32_t> old(slots * stride_, 0);
    old.swap(records_);
    mask_ = slots - 1;
    for (std::size_t at = 0; at < old.size(); at += oldStride) {
        const std::uint64_t count = Field(&old[at], 0, wasWide);
        if (count == 0)
            continue;
        std::size_t slot = Hash(&old[at]) & mask_;
        while (Field(&records_[slot * stride_], 0, wide) != 0)
            slot = (slot + 1) & mask_;
        std::uint32_t* record = &records_[slot * stride_];
        std::copy_n(&old[at], length_, record);
        SetField(record, 0, count, wide);
        SetField(record, 1, Field(&old[at], 1, wasWide), wide);
    }
    wide_ = wide;
}

void PhraseTable::Grow() { Rebuild(2 * (mask_ + 1), wide_); }

void PhraseTable::Widen() { Rebuild(mask_ + 1, true); }

void PhraseTable::FinishCounting()
{
    EndRun();
    std::size_t packed = 0;
    for (std::size_t at = 0; at < records_.size(); at += stride_) {
        if (CountOf(&records_[at]) == 0)
            continue;
        if (at != packed)
            std::copy_n(&records_[at], stride_, &records_[packed]);
        packed += stride_;
    }
    records_.resize(packed);  // the memory stays: it is freed with the table soon
    finished_ = true;
}

}  // namespace lexitally::detail
