#pragma once

#include <vector>

#include "Collator.h"
#include "detail/FrequencyTable.h"

namespace lexitally::detail {

// Merges the spellings of a frequency table into words (spellings that the
// collator takes as equal are one word, written as met last) and orders the
// words as the ranking shows them: counts descending; among equal counts, the
// items "word=count" in descending collation order.
//
// The collation is expensive, so it is asked as little as exactness allows:
// - Words of plain ASCII compare through the collator's byte classes when it
//   has them; ICU sort keys are computed only for the other words.
// - A non-ASCII word is matched against the ASCII words, and placed among
//   them, by binary search with direct comparisons.
// - Items order as their words do except where one word's primary weights are
//   a prefix of the other's; only such runs need keys of the whole items.
// - Words of 64 KiB and more get no key, which would be larger than the word:
//   they are matched and placed by direct comparisons.
std::vector<FrequencyTable::RankedWord> RankWords(const FrequencyTable& table, const Collator& collator);

}  // namespace lexitally::detail
