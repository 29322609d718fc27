#include "StopWords.h"

#include "WordExtraction.h"

namespace lexitally {

void StopWords::AddFrom(std::string_view text)
{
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
    std::string key;
    if (ClassKey(word, key))
        classKeys_.insert(std::move(key));
    else
        allHaveClassKeys_ = false;
}

bool StopWords::ClassKey(std::string_view word, std::string& key) const
{
    if (!collator_.HasAsciiClasses())
        return false;
    key.clear();
    for (const unsigned char byte : word) {
        const std::uint8_t cls = collator_.AsciiClass(byte);
        if (cls == 0)
            return false;
        if (cls != Collator::IgnorableAscii)
            key.push_back(static_cast<char>(cls));
    }
    return true;
}

bool StopWords::Contains(std::string_view word) const
{
    if (sortKeys_.empty())
        return false;
    // Two texts that both have class keys are equal exactly when their keys
    // are; a word without one may still equal a stop word of plain ASCII
    // ("ﬁ" and "fi", say), so it takes the ICU key.
    std::string key;
    if (ClassKey(word, key)) {
        if (classKeys_.contains(key))
            return true;
        if (allHaveClassKeys_)
            return false;
    }
    key.clear();
    collator_.AppendSortKey(word, key);
    return sortKeys_.contains(key);
}

}  // namespace lexitally
