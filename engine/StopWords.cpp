#include "StopWords.h"

#include <algorithm>
#include <string>

#include "detail/UnicodeWordSplitter.h"
#include "detail/WordExtraction.h"

namespace lexitally {

using detail::IsWordDelimiter;
using detail::UnicodeWordSplitter;

StopWords::StopWords(const Collator& collator, WordRule rule) : collator_(collator), rule_(rule) {}

StopWords::~StopWords() = default;

void StopWords::AddFrom(std::string_view text)
{
    AddPiece(text);
    EndPieces();
}

void StopWords::AddPiece(std::string_view piece)
{
    if (rule_ == WordRule::Unicode) {
        AddUnicodePiece(piece);
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t size = piece.size();
    std::size_t at = 0;
    if (inComment_) {
        while (at < size && bytes[at] != '\n' && bytes[at] != '\r')
            ++at;
        inComment_ = at == size;
    } else if (!cutWord_.empty()) {
        while (at < size && !IsWordDelimiter(bytes[at]))
            ++at;
        cutWord_.append(piece.substr(0, at));
        if (at == size)
            return;
        Add(cutWord_);
        cutWord_.clear();
    }
    while (at < size) {
        if (bytes[at] == '#') {
            while (at < size && bytes[at] != '\n' && bytes[at] != '\r')
                ++at;
            inComment_ = at == size;
            continue;
        }
        if (IsWordDelimiter(bytes[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < size && !IsWordDelimiter(bytes[at]))
            ++at;
        if (at == size)
            cutWord_.assign(piece.substr(start));
        else
            Add(piece.substr(start, at - start));
    }
}

// Comments are cut out as the pieces come, each leaving a line break, which
// no word runs across; the rest goes to the splitter, which holds a word cut
// by a piece's end.
void StopWords::AddUnicodePiece(std::string_view piece)
{
    if (!splitter_)
        splitter_ = std::make_unique<UnicodeWordSplitter>(collator_.LocaleId());
    const auto add = [this](std::string_view word, const char*) { Add(word); };
    for (std::size_t at = 0; at < piece.size();) {
        if (inComment_) {
            at = std::min(piece.find_first_of("\r\n", at), piece.size());
            inComment_ = at == piece.size();
            continue;
        }
        const std::size_t comment = std::min(piece.find('#', at), piece.size());
        splitter_->Add(piece.substr(at, comment - at), add);
        at = comment;
        if (comment < piece.size()) {
            splitter_->Add("\n", add);
            inComment_ = true;
            ++at;
        }
    }
}

void StopWords::EndPieces()
{
    if (splitter_) {
        splitter_->Finish([this](std::string_view word, const char*) { Add(word); });
        splitter_.reset();
    }
    if (!cutWord_.empty())
        Add(cutWord_);
    cutWord_ = std::string();
    inComment_ = false;
}

void StopWords::Add(std::string_view word)
{
    sortKeys_.insert(collator_.SortKey(word));
    std::string classKey;
    if (collator_.AppendClassKey(word, classKey))
        classKeys_.insert(std::move(classKey));
    else
        allHaveClassKeys_ = false;
}

bool StopWords::Contains(std::string_view word) const
{
    if (sortKeys_.empty())
        return false;
    // Two texts that both have class keys are equal exactly when their keys
    // are; a word without one may still equal a stop word of plain ASCII
    // (the ligature U+FB01 and "fi", say), so it takes the ICU key.
    std::string key;
    if (collator_.AppendClassKey(word, key)) {
        if (classKeys_.contains(key))
            return true;
        if (allHaveClassKeys_)
            return false;
        key.clear();
    }
    collator_.AppendSortKey(word, key);
    return sortKeys_.contains(key);
}

}  // namespace lexitally
