#include "StopWords.h"

#include <algorithm>
#include <string>

#include "detail/UnicodeWordSplitter.h"
#include "detail/WordExtraction.h"

namespace lexitally {
using detail::UnicodeWordSplitter;

using detail::IsWordDelimiter;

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
    const ClassKeyHash hashed = HashClassKey(word);
    if (!hashed.keyed)
        allHaveClassKeys_ = false;
    else if (!HasClassKey(word, hashed))
        AddClassKey(word, hashed);
}

StopWords::ClassKeyHash StopWords::HashClassKey(std::string_view word) const
{
    if (!collator_.HasAsciiClasses())
        return {false, 0, 0};
    // FNV-1a over the classes.
    std::uint64_t hash = 0xCBF29CE484222325u;
    std::size_t length = 0;
    for (const unsigned char byte : word) {
        const std::uint8_t cls = collator_.AsciiClass(byte);
        if (cls == 0)
            return {false, 0, 0};
        if (cls == Collator::IgnorableAscii)
            continue;
        hash = (hash ^ cls) * 0x100000001B3u;
        ++length;
    }
    return {true, length, hash};
}

bool StopWords::ClassKeyEquals(std::string_view word, std::string_view key) const
{
    std::size_t at = 0;
    for (const unsigned char byte : word) {
        const std::uint8_t cls = collator_.AsciiClass(byte);
        if (cls == Collator::IgnorableAscii)
            continue;
        if (at == key.size() || static_cast<unsigned char>(key[at]) != cls)
            return false;
        ++at;
    }
    return at == key.size();
}

bool StopWords::HasClassKey(std::string_view word, const ClassKeyHash& hashed) const
{
    if (classSlots_.empty() || hashed.length > longestClassKey_)
        return false;
    for (std::size_t slot = FirstSlot(hashed.hash);; slot = (slot + 1) & (classSlots_.size() - 1)) {
        const std::uint32_t number = classSlots_[slot];
        if (number == 0)
            return false;
        if (classHashes_[number - 1] == hashed.hash && ClassKeyEquals(word, classKeys_[number - 1]))
            return true;
    }
}

void StopWords::AddClassKey(std::string_view word, const ClassKeyHash& hashed)
{
    std::string key;
    key.reserve(hashed.length);
    for (const unsigned char byte : word) {
        const std::uint8_t cls = collator_.AsciiClass(byte);
        if (cls != Collator::IgnorableAscii)
            key.push_back(static_cast<char>(cls));
    }
    classKeys_.push_back(std::move(key));
    classHashes_.push_back(hashed.hash);
    longestClassKey_ = std::max(longestClassKey_, hashed.length);
    const auto place = [this](std::size_t k) {
        std::size_t slot = FirstSlot(classHashes_[k]);
        while (classSlots_[slot] != 0)
            slot = (slot + 1) & (classSlots_.size() - 1);
        classSlots_[slot] = static_cast<std::uint32_t>(k + 1);
    };
    if (4 * classKeys_.size() > classSlots_.size()) {
        classSlots_.assign(std::max<std::size_t>(64, 2 * classSlots_.size()), 0);
        for (std::size_t k = 0; k < classKeys_.size(); ++k)
            place(k);
    } else {
        place(classKeys_.size() - 1);
    }
}

bool StopWords::Contains(std::string_view word) const
{
    if (sortKeys_.empty())
        return false;
    // Two texts that both have class keys are equal exactly when their keys
    // are; a word without one may still equal a stop word of plain ASCII
    // (the ligature U+FB01 and "fi", say), so it takes the ICU key.
    const ClassKeyHash hashed = HashClassKey(word);
    if (hashed.keyed) {
        if (HasClassKey(word, hashed))
            return true;
        if (allHaveClassKeys_)
            return false;
    }
    std::string key;
    collator_.AppendSortKey(word, key);
    return sortKeys_.contains(key);
}

}  // namespace lexitally
