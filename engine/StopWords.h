#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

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
// plain ASCII is matched by its class key (Collator::AppendClassKey) when the
// collator has byte classes and every stop word has a class key too; only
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
    void AddUnicodePiece(std::string_view piece);

    const Collator& collator_;
    WordRule rule_;
    std::unique_ptr<detail::UnicodeWordSplitter> splitter_;  // under the Unicode rule, while pieces come
    std::string cutWord_;                                    // the start of a word that went on past a piece
    bool inComment_ = false;                                 // a piece ended inside a comment
    std::unordered_set<std::string> sortKeys_;               // of every stop word
    std::unordered_set<std::string> classKeys_;              // of the stop words that have one
    bool allHaveClassKeys_ = true;
};

}  // namespace lexitally
