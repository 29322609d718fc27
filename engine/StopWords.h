#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Collator.h"
#include "WordRule.h"

namespace lexitally {

namespace detail {
class UnicodeWordSplitter;
}

// Words to leave out of the results, matched as the ranking matches words:
// by the collator, letter case ignored and accents kept.
//
// A ranking has tens of thousands of distinct words to look up, so a word of
// plain ASCII is matched by its byte-class key when the collator has byte
// classes (see Collator::AsciiClass) and every stop word has one too; only
// other words need an ICU sort key.
class StopWords {
public:
    explicit StopWords(const Collator& collator, WordRule rule = WordRule::Classic);
    ~StopWords();

    // Adds the words of `text` (UTF-8): words as the ranking takes them from
    // a text by the rule given when made; "#" starts a comment that runs to
    // the end of its line (LF or CR).
    void AddFrom(std::string_view text);
    // The same for a text that comes piece by piece, a list read as a
    // stream: only a word cut by the end of a piece is held until the next
    // one, or EndPieces(), completes it.
    void AddPiece(std::string_view piece);
    void EndPieces();
    void Add(std::string_view word);

    bool Empty() const { return sortKeys_.empty(); }
    bool Contains(std::string_view word) const;

private:
    // The class key of a word, hashed as its bytes are classed, so that a
    // lookup builds no key: its classes, ignorable bytes left out.
    struct ClassKeyHash {
        bool keyed;  // false: a byte has no class
        std::size_t length;
        std::uint64_t hash;
    };
    ClassKeyHash HashClassKey(std::string_view word) const;
    bool ClassKeyEquals(std::string_view word, std::string_view key) const;
    std::size_t FirstSlot(std::uint64_t hash) const { return (hash >> 32) & (classSlots_.size() - 1); }
    bool HasClassKey(std::string_view word, const ClassKeyHash& hashed) const;
    void AddClassKey(std::string_view word, const ClassKeyHash& hashed);

    void AddUnicodePiece(std::string_view piece);

    const Collator& collator_;
    WordRule rule_;
    std::unique_ptr<detail::UnicodeWordSplitter> splitter_;  // under the Unicode rule, while pieces come
    std::string cutWord_;                                    // the start of a word that went on past a piece
    bool inComment_ = false;                                 // a piece ended inside a comment
    std::unordered_set<std::string> sortKeys_;               // of every stop word
    // The class keys of the stop words that have one, open-addressed by
    // their hashes: a slot holds 0 or a key's number + 1. At most a quarter
    // of the slots is taken, so a lookup rarely reads a second one.
    std::vector<std::string> classKeys_;
    std::vector<std::uint64_t> classHashes_;
    std::vector<std::uint32_t> classSlots_;
    std::size_t longestClassKey_ = 0;
    bool allHaveClassKeys_ = true;
};

}  // namespace lexitally
