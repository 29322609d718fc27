#include "PiecewiseRanking.h"

#include <cstdint>

#include "RankingRun.h"
#include "detail/WordExtraction.h"
#include "detail/WordScanner.h"

namespace lexitally {

using detail::CountWords;
using detail::GrowingBytes;
using detail::IsCountSeparator;
using detail::IsWordDelimiter;
using detail::UnicodeWordSplitter;
using detail::WordIn;
using detail::WordScanner;
using detail::WordSpan;

PiecewiseRanking::PiecewiseRanking(const Collator& collator, std::int64_t expectedWords, WordRule rule,
                                   std::size_t phraseLength)
    : counts_(collator, expectedWords)
{
    if (rule == WordRule::Unicode)
        splitter_ = std::make_unique<UnicodeWordSplitter>(collator.LocaleId());
    if (phraseLength > 1)
        phrases_.emplace(phraseLength);
}

void PiecewiseRanking::Record(std::string_view word, const char* readableEnd)
{
    if (phrases_) {
        RecordPhrase(word);
        return;
    }
    counts_.Record(word, ++sequence_, readableEnd);
}

// Phrases per batch: enough for the lookups' cache misses to overlap.
constexpr std::size_t PhrasesPerBatch = 256;
// A longer phrase is recorded at once rather than copied into the batch.
constexpr std::size_t LongestBatchedPhrase = 4096;

void PiecewiseRanking::RecordPhrase(std::string_view word)
{
    const std::string_view phrase = phrases_->Add(word);
    if (phrase.empty())
        return;
    if (phrase.size() > LongestBatchedPhrase) {
        RecordBatch();  // the phrases before it first
        counts_.Record(phrase, ++sequence_);
        return;
    }
    batch_ += phrase;
    batchLengths_.push_back(static_cast<std::uint32_t>(phrase.size()));
    if (batchLengths_.size() == PhrasesPerBatch)
        RecordBatch();
}

// Distinct phrases are many more than distinct words, so most lookups miss
// the caches. Recorded one by one as each is joined, in the one buffer that
// joins them, the misses come one after another; from a batch of phrases
// that lie side by side, the processor runs several lookups at once.
void PiecewiseRanking::RecordBatch()
{
    const char* at = batch_.data();
    const char* const end = batch_.data() + batch_.size();
    for (const std::uint32_t length : batchLengths_) {
        counts_.Record({at, length}, ++sequence_, end);
        at += length;
    }
    batch_.clear();
    batchLengths_.clear();
}

// A word that several pieces made up may be long (a text with no delimiter
// at all is one word): from this length on, its bytes are kept as they are
// rather than copied into the table.
constexpr std::size_t LongWordBytes = 64 * 1024;

void PiecewiseRanking::RecordUnfinished()
{
    const std::string_view word = unfinished_.View();
    if (word.size() < LongWordBytes || phrases_) {  // a phrase is a copy
        Record(word, word.data() + word.size());
        unfinished_.Clear();
        return;
    }
    GrowingBytes kept = std::move(unfinished_);
    unfinished_ = GrowingBytes();
    if (counts_.RecordInPlace(word, ++sequence_))
        keptWords_.push_back(std::move(kept));  // the bytes stay where they are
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

    if (splitter_) {
        splitter_->Add(piece, [this](std::string_view word, const char* readableEnd) { Record(word, readableEnd); });
        return;
    }
    std::size_t from = 0;
    if (!unfinished_.empty()) {
        while (from < piece.size() && !IsWordDelimiter(static_cast<unsigned char>(piece[from])))
            ++from;
        unfinished_.Append(piece.substr(0, from));
        if (from == piece.size())
            return;
        RecordUnfinished();
    }
    const char* const end = piece.data() + piece.size();
    WordScanner scanner(piece, from);
    for (WordSpan span = scanner.Next(); !span.empty(); span = scanner.Next()) {
        if (span.end == piece.size()) {  // it may go on in the next piece
            unfinished_.Append(WordIn(piece, span));
            return;
        }
        Record(WordIn(piece, span), end);
    }
}

// Records the word the text so far ends in, if any.
void PiecewiseRanking::FinishWords()
{
    if (splitter_)
        splitter_->Finish([this](std::string_view word, const char* readableEnd) { Record(word, readableEnd); });
    if (!unfinished_.empty())
        RecordUnfinished();
    RecordBatch();
}

void PiecewiseRanking::EndOfFile()
{
    // A file's last word ends with it: a line break comes between two files.
    if (!phrases_)
        return;
    FinishWords();
    phrases_->Restart();
}

bool PiecewiseRanking::Finish(ResultsTable& table, const ResultsSelection& selection)
{
    if (!any_)
        return false;
    FinishWords();
    unfinished_ = GrowingBytes();
    counts_.FinishCounting();
    FillResultsTable(table, counts_, selection);
    return true;
}

}  // namespace lexitally
