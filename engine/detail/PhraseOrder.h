#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Collator.h"
#include "detail/FrequencyTable.h"
#include "detail/PhraseTable.h"

namespace lexitally::detail {

// Appends the text of the phrase of `spellings`: their texts in `words`,
// joined by single spaces.
void AppendPhraseText(const FrequencyTable& words, std::span<const std::uint32_t> spellings, std::string& into);
// The same text's length, and the same text written at `out`: returns where
// it ends.
std::size_t PhraseTextBytes(const FrequencyTable& words, std::span<const std::uint32_t> spellings);
char* WritePhraseText(const FrequencyTable& words, std::span<const std::uint32_t> spellings, char* out);

struct RankedPhrase {
    std::uint32_t latest;  // the number in the phrase table of the spellings met last
    std::int64_t count;
};

// Ranks the phrases of `phrases`, whose spellings are those of `words`,
// exactly as RankWords ranks their joined texts: phrases that the collator
// takes as equal are one, written as met last, and they are ordered by count
// descending, then by the items "phrase=count" in descending collation order.
//
// Without making the joined texts: a phrase is taken as the tuple of its
// words' classes (their spellings grouped by the collator), and phrases are
// ordered by the primary ranks of their words, one after the other. That
// holds when the collation compares such texts word by word
// (Collator::SpaceSeparatesWords) and every word's primary weights are above
// the space's. Only where one phrase's primary weights may be a prefix of
// another's ("=" and the count then take part) are the items' own sort keys
// asked. Returns nothing when a condition fails, or a word is too long for a
// sort key: the joined texts must then be ranked as words.
std::optional<std::vector<RankedPhrase>> RankPhrasesByWords(const PhraseTable& phrases, const FrequencyTable& words,
                                                            const Collator& collator);

}  // namespace lexitally::detail
