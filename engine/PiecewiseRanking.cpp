#include "PiecewiseRanking.h"

#include "RankingRun.h"
#include "WordExtraction.h"
#include "WordScanner.h"

namespace lexitally {

PiecewiseRanking::PiecewiseRanking(const Collator& collator, std::int64_t expectedWords)
    : wordList_(collator, expectedWords)
{
}

void PiecewiseRanking::Record(std::string_view word, const char* readableEnd)
{
    wordList_.Record(word, ++sequence_, readableEnd);
}

void PiecewiseRanking::Add(std::string_view piece)
{
    if (piece.empty())
        return;
    // CountWords(a + b) = CountWords(a) + CountWords(b) - 1, plus one when a
    // ends in a separator and b does not begin with one.
    const auto first = static_cast<unsigned char>(piece.front());
    separatorEnds_ += CountWords(piece) - 1 + (any_ && endsInSeparator_ && !IsCountSeparator(first) ? 1 : 0);
    any_ = true;
    endsInSeparator_ = IsCountSeparator(static_cast<unsigned char>(piece.back()));

    std::size_t from = 0;
    if (!unfinished_.empty()) {
        while (from < piece.size() && !IsWordDelimiter(static_cast<unsigned char>(piece[from])))
            ++from;
        unfinished_.append(piece.substr(0, from));
        if (from == piece.size())
            return;
        Record(unfinished_, unfinished_.data() + unfinished_.size());
        unfinished_.clear();
    }
    const char* const end = piece.data() + piece.size();
    WordScanner scanner(piece, from);
    for (WordSpan span = scanner.Next(); !span.empty(); span = scanner.Next()) {
        if (span.end == piece.size()) {  // it may go on in the next piece
            unfinished_.assign(WordIn(piece, span));
            return;
        }
        Record(WordIn(piece, span), end);
    }
}

bool PiecewiseRanking::Finish(ResultsTable& table)
{
    if (!any_)
        return false;
    if (!unfinished_.empty()) {
        Record(unfinished_, unfinished_.data() + unfinished_.size());
        std::string().swap(unfinished_);
    }
    wordList_.FinishCounting();
    FillResultsTable(table, wordList_);
    return true;
}

}  // namespace lexitally
