#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "Collator.h"

namespace lexitally {

// Words to leave out of the results, matched as the ranking matches words:
// by the collator, letter case ignored and accents kept.
//
// A ranking has tens of thousands of distinct words to look up, so a word of
// plain ASCII is matched by its byte-class key when the collator has byte
// classes (see Collator::AsciiClass) and every stop word has one too; only
// other words need an ICU sort key.
class StopWords {
public:
    explicit StopWords(const Collator& collator) : collator_(collator) {}

    // Adds the words of `text` (UTF-8): words as the ranking takes them from
    // a text, between the same delimiters; "#" starts a comment that runs to
    // the end of its line (LF or CR).
    void AddFrom(std::string_view text);
    void Add(std::string_view word);

    bool Empty() const { return sortKeys_.empty(); }
    bool Contains(std::string_view word) const;

private:
    // The byte-class key of `word` in `key`; false when a byte has no class.
    bool ClassKey(std::string_view word, std::string& key) const;

    const Collator& collator_;
    std::unordered_set<std::string> sortKeys_;   // of every stop word
    std::unordered_set<std::string> classKeys_;  // of those that have one
    bool allHaveClassKeys_ = true;
};

}  // namespace lexitally
