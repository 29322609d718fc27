#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "Collator.h"
#include "detail/FrequencyTable.h"
#include "detail/OrderedKeys.h"

namespace lexitally::detail {

// Spellings from this length on get no key: an ICU sort key takes one and a
// half to three times the bytes of the word, which for a word of a hundred
// megabytes would be several copies of it. The few such words are matched
// and placed by direct comparisons instead, which hold no copy of a word
// and end at the first difference.
constexpr std::size_t KeylessFrom = 64 * 1024;

// The ICU sort keys of textOf(0) ... textOf(count - 1), numbered into `keys`;
// returns each text's number. The keys are made on this thread: with a
// second thread making half of them, a whole run on Russian took longer, not
// less (one thread: 0.92 of the wall time, 41 pairs in turn).
std::vector<std::uint32_t> NumberSortKeys(const Collator& collator, std::size_t count,
                                          const std::function<std::string_view(std::size_t)>& textOf,
                                          OrderedKeys& keys);

// Merges the spellings of a frequency table into words (spellings that the
// collator takes as equal are one word, written as met last) and orders the
// words as the ranking shows them: counts descending; among equal counts, the
// items "word=count" in descending collation order.
//
// The collation is expensive, so it is asked as little as exactness allows:
// - Words of plain ASCII compare through the collator's byte classes when it
//   has them; ICU sort keys are computed only for the other words.
// - A non-ASCII word is matched against the ASCII words, and placed among
//   them, with direct comparisons, each search starting where the one for
//   the word before it ended.
// - Items order as their words do except where one word's primary weights are
//   a prefix of the other's; only such runs need their items compared, and
//   keyed when they are out of order.
// - Words of 64 KiB and more get no key, which would be larger than the word:
//   they are matched and placed by direct comparisons.
std::vector<FrequencyTable::RankedWord> RankWords(const FrequencyTable& table, const Collator& collator);

}  // namespace lexitally::detail
