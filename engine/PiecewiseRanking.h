#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Collator.h"
#include "ResultsSelection.h"
#include "WordRule.h"
#include "detail/FrequencyTable.h"
#include "detail/GrowingBytes.h"
#include "detail/PhraseOrder.h"
#include "detail/PhraseTable.h"
#include "detail/UnicodeWordSplitter.h"

namespace lexitally {

class ResultsTable;

// "Rank!" over a text that arrives in consecutive pieces and is never held
// whole, such as a file read block by block: the same words, counts and
// order as a RankingRun over the joined text, with nobody to cancel
// or edit it. Pieces may split a word anywhere.
//
// Beyond what the window does, words may be taken by the Unicode word rules,
// and runs of several consecutive words (phrases) ranked instead of words.
// The word count is PiecewiseWordCount's.
class PiecewiseRanking {
public:
    // `expectedWords` only sizes the frequency table. `phraseLength`: the
    // number of consecutive words ranked as one entry, joined by a space.
    explicit PiecewiseRanking(const Collator& collator, std::int64_t expectedWords = 0,
                              WordRule rule = WordRule::Classic, std::size_t phraseLength = 1);

    // The next bytes of the text.
    void Add(std::string_view piece);

    // The text of one file ended: no word before this joins one after it in
    // a phrase. The text itself goes on, with the next piece.
    void EndOfFile();

    // Ends the text and fills `table` as the run would. An empty text leaves
    // the table untouched, as "Rank!" does; returns whether the table was
    // filled. Only the words `selection` takes are written to it.
    bool Finish(ResultsTable& table, const ResultsSelection& selection = {});

private:
    // Inlined into Add()'s loop, as WordScanner::Next() is: a call per word
    // would save and restore registers and reload the table's fields for
    // every word (whole process in turns against both called, 41 pairs,
    // medians: en-5mb 0.936x the wall time, brown 0.958x, nlp 0.966x, en-1mb
    // 0.950x, ru 0.995x).
    [[gnu::always_inline]] void Record(std::string_view word, const char* readableEnd);
    void RecordUnfinished();
    void FinishWords();
    void FillWithPhrases(ResultsTable& table, const ResultsSelection& selection);
    // Where the phrases cannot be ordered by their words: the joined texts.
    void FillWithJoinedPhrases(ResultsTable& table, const ResultsSelection& selection);

    // Long words that pieces cut, kept here rather than copied into the
    // table, which refers to them: declared first, so that they outlive it.
    std::vector<detail::GrowingBytes> keptWords_;
    // The words, or when ranking phrases, the words' spellings that the
    // phrases are made of.
    detail::FrequencyTable counts_;
    const Collator& collator_;
    std::uint64_t sequence_ = 0;
    // The bytes of a word that the last piece ended in the middle of.
    detail::GrowingBytes unfinished_;
    std::unique_ptr<detail::UnicodeWordSplitter> splitter_;  // under the Unicode rule
    // When ranking phrases: the phrases as the numbers of their words'
    // spellings in counts_.
    std::optional<detail::PhraseTable> phrases_;
    bool any_ = false;  // whether any byte came
};

}  // namespace lexitally
