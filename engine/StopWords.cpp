#include "StopWords.h"

#include <algorithm>
#include <string>

#include "UnicodeWordSplitter.h"
#include "WordExtraction.h"

namespace lexitally {

void StopWords::AddFrom(std::string_view text, WordRule rule)
{
    if (rule == WordRule::Unicode) {
        // Each comment becomes a line break, which no word runs across.
        std::string words;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t comment = std::min(text.find('#', at), text.size());
            words.append(text.substr(at, comment - at));
            at = std::min(text.find_first_of("\r\n", comment), text.size());
            if (comment < text.size())
                words += '\n';
        }
        UnicodeWordSplitter splitter(collator_.LocaleId());
        const auto add = [this](std::string_view word, const char*) { Add(word); };
        splitter.Add(words, add);
        splitter.Finish(add);
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        if (bytes[at] == '#') {
            while (at < size && bytes[at] != '\n' && bytes[at] != '\r')
                ++at;
            continue;
        }
        if (IsWordDelimiter(bytes[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < size && !IsWordDelimiter(bytes[at]))
            ++at;
        Add(text.substr(start, at - start));
    }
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
