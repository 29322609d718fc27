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

PhraseTable::PhraseTable(std::size_t length, std::int64_t expectedWords)
    : length_(length),
      stride_(length + 4),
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
        const std::uint64_t count = Load(record + length_);
        if (count == 0) {
            if (4 * (phrases_ + 1) > 3 * (mask_ + 1)) {  // three quarters full
                Grow();
                RecordOne(words, hash, sequence);
                return;
            }
            std::memcpy(record, words, length_ * sizeof *words);
            Store(record + length_, 1);
            Store(record + length_ + 2, sequence);
            ++phrases_;
            return;
        }
        // Word by word: a memcmp call for a few words costs more than this loop.
        std::size_t same = 0;
        while (same < length_ && record[same] == words[same])
            ++same;
        if (same == length_) {
            assert(sequence > Load(record + length_ + 2));
            Store(record + length_, count + 1);
            Store(record + length_ + 2, sequence);
            return;
        }
    }
}

void PhraseTable::Grow()
{
    std::vector<std::uint32_t> old(2 * records_.size(), 0);
    old.swap(records_);
    mask_ = 2 * mask_ + 1;
    for (std::size_t at = 0; at < old.size(); at += stride_) {
        if (Load(&old[at + length_]) == 0)
            continue;
        std::size_t slot = Hash(&old[at]) & mask_;
        while (Load(&records_[slot * stride_ + length_]) != 0)
            slot = (slot + 1) & mask_;
        std::copy_n(&old[at], stride_, &records_[slot * stride_]);
    }
}

void PhraseTable::FinishCounting()
{
    EndRun();
    std::size_t packed = 0;
    for (std::size_t at = 0; at < records_.size(); at += stride_) {
        if (Load(&records_[at + length_]) == 0)
            continue;
        if (at != packed)
            std::copy_n(&records_[at], stride_, &records_[packed]);
        packed += stride_;
    }
    records_.resize(packed);  // the memory stays: it is freed with the table soon
    finished_ = true;
}

}  // namespace lexitally::detail
