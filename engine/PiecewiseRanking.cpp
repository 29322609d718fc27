#include "PiecewiseRanking.h"

#include <cassert>
#include <cstdint>

#include "RankingRun.h"
#include "ResultsTable.h"
#include "StopWords.h"
#include "detail/WordExtraction.h"
#include "detail/WordScanner.h"

namespace lexitally {

using detail::FrequencyTable;
using detail::GrowingBytes;
using detail::IsWordDelimiter;
using detail::RankedPhrase;
using detail::UnicodeWordSplitter;
using detail::WordIn;
using detail::WordScanner;
using detail::WordSpan;

PiecewiseRanking::PiecewiseRanking(const Collator& collator, std::int64_t expectedWords, WordRule rule,
                                   std::size_t phraseLength)
    : counts_(expectedWords), collator_(collator)
{
    if (rule == WordRule::Unicode)
        splitter_ = std::make_unique<UnicodeWordSplitter>(collator.LocaleId());
    if (phraseLength > 1)
        phrases_.emplace(phraseLength, expectedWords);
}

inline void PiecewiseRanking::Record(std::string_view word, const char* readableEnd)
{
    const std::uint32_t spelling = counts_.Record(word, ++sequence_, readableEnd);
    if (phrases_)
        phrases_->Add(spelling);
}

// A word that several pieces made up may be long (a text with no delimiter
// at all is one word): from this length on, its bytes are kept as they are
// rather than copied into the table.
constexpr std::size_t LongWordBytes = 64 * 1024;

void PiecewiseRanking::RecordUnfinished()
{
    const std::string_view word = unfinished_.View();
    if (word.size() < LongWordBytes || phrases_) {  // a phrase needs the number of its spelling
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
    any_ = true;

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
}

void PiecewiseRanking::EndOfFile()
{
    // A file's last word ends with it: a line break comes between two files.
    if (!phrases_)
        return;
    FinishWords();
    phrases_->EndRun();
}

bool PiecewiseRanking::Finish(ResultsTable& table, const ResultsSelection& selection)
{
    if (!any_)
        return false;
    FinishWords();
    unfinished_ = GrowingBytes();
    counts_.FinishCounting();
    if (phrases_)
        FillWithPhrases(table, selection);
    else
        FillResultsTable(table, counts_, collator_, selection);
    return true;
}

// The joined texts of the phrases, ranked as words.
void PiecewiseRanking::FillWithJoinedPhrases(ResultsTable& table, const ResultsSelection& selection)
{
    FrequencyTable joined(static_cast<std::int64_t>(phrases_->PhraseCount()));
    std::string text;
    // Distinct phrases join into distinct texts: phrase k is spelling k.
    for (std::size_t k = 0; k < phrases_->PhraseCount(); ++k) {
        text.clear();
        AppendPhraseText(counts_, phrases_->Words(k), text);
        [[maybe_unused]] const std::uint32_t spelling = joined.Record(text, phrases_->LastSequence(k));
        assert(spelling == k);
    }
    joined.FinishCounting();
    for (std::size_t k = 0; k < phrases_->PhraseCount(); ++k)
        joined.SetOccurrences(k, phrases_->Occurrences(k));
    phrases_.reset();
    FillResultsTable(table, joined, collator_, selection);
}

void PiecewiseRanking::FillWithPhrases(ResultsTable& table, const ResultsSelection& selection)
{
    phrases_->FinishCounting();
    const std::size_t length = phrases_->Length();
    std::optional<std::vector<RankedPhrase>> ranked = RankPhrasesByWords(*phrases_, counts_, collator_);
    if (!ranked) {
        FillWithJoinedPhrases(table, selection);
        return;
    }
    // Only the phrases that are written are joined, each once.
    // For each spelling: 0 not yet looked up, 1 a stop word, 2 none.
    std::vector<std::uint8_t> stopped(
        selection.stopWords != nullptr && !selection.stopWords->Empty() ? counts_.SpellingCount() : 0, 0);
    const auto isStopWord = [&](std::uint32_t spelling) {
        if (stopped[spelling] == 0)
            stopped[spelling] = selection.stopWords->Contains(counts_.SpellingText(spelling)) ? 1 : 2;
        return stopped[spelling] == 1;
    };
    // The phrases written: first picked and measured, their words copied
    // in order; then each is joined straight into its row.
    struct WrittenPhrase {
        std::size_t wordBytes;
        std::int64_t count;
    };
    std::vector<WrittenPhrase> written;
    std::vector<std::uint32_t> writtenWords;
    // Sized once: grown step by step, they would reach beyond the memory
    // the run was given at its start, into fresh pages.
    const std::size_t most = std::min(ranked->size(), static_cast<std::size_t>(selection.top));
    written.reserve(most);
    writtenWords.reserve(most * length);
    // The phrases' records are read in no order: fetched some phrases
    // ahead, their cache misses overlap.
    constexpr std::size_t FetchAhead = 16;
    for (std::size_t i = 0; i < ranked->size(); ++i) {
        const RankedPhrase& phrase = (*ranked)[i];
        if (phrase.count < selection.minCount || static_cast<std::uint64_t>(selection.top) <= written.size())
            break;
        if (i + FetchAhead < ranked->size())
            __builtin_prefetch(phrases_->Words((*ranked)[i + FetchAhead].latest).data());
        const std::span<const std::uint32_t> words = phrases_->Words(phrase.latest);
        if (!stopped.empty() && std::any_of(words.begin(), words.end(), isStopWord))
            continue;
        writtenWords.insert(writtenWords.end(), words.begin(), words.end());
        written.push_back({PhraseTextBytes(counts_, words), phrase.count});
    }
    ranked.reset();
    phrases_.reset();
    const std::uint32_t* words = writtenWords.data();  // of the next phrase
    const auto joinPhrase = [&](const WrittenPhrase&, char* out) {
        WritePhraseText(counts_, {words, length}, out);
        words += length;
    };
    WriteCaptions(table);
    table.AppendRankedRows(written, joinPhrase);
}

}  // namespace lexitally
