#include "RankingOrder.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "KeyIndex.h"

namespace lexitally {

namespace {

// The first eight bytes of a key, big-endian, so that comparing these
// integers settles most key comparisons.
std::uint64_t KeyHead(std::string_view key)
{
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i)
        head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return head;
}

// Sorts (head, member) pairs by head: least significant byte first, one
// stable counting pass per byte that is not the same in all heads.
void RadixSortByHead(std::vector<std::pair<std::uint64_t, std::size_t>>& items)
{
    std::uint64_t differing = 0;
    for (const auto& item : items)
        differing |= item.first ^ items.front().first;
    std::vector<std::pair<std::uint64_t, std::size_t>> buffer(items.size());
    for (int shift = 0; shift < 64; shift += 8) {
        if (((differing >> shift) & 0xFF) == 0)
            continue;
        std::size_t starts[257] = {};
        for (const auto& item : items)
            ++starts[((item.first >> shift) & 0xFF) + 1];
        for (int b = 0; b < 256; ++b)
            starts[b + 1] += starts[b];
        for (const auto& item : items)
            buffer[starts[(item.first >> shift) & 0xFF]++] = item;
        items.swap(buffer);
    }
}

// Sorts `members` ascending by keyOf(member): by the keys' first eight bytes,
// then by the whole keys where those are equal.
template <typename KeyOf>
void SortByKey(std::vector<std::size_t>& members, KeyOf keyOf)
{
    if (members.size() < 2)
        return;
    std::vector<std::pair<std::uint64_t, std::size_t>> headed;
    headed.reserve(members.size());
    for (std::size_t m : members)
        headed.emplace_back(KeyHead(keyOf(m)), m);
    RadixSortByHead(headed);
    for (auto first = headed.begin(); first != headed.end();) {
        auto last = first + 1;
        while (last != headed.end() && last->first == first->first)
            ++last;
        if (last - first > 1)
            std::sort(first, last, [&](const auto& a, const auto& b) { return keyOf(a.second) < keyOf(b.second); });
        first = last;
    }
    for (std::size_t i = 0; i < members.size(); ++i)
        members[i] = headed[i].second;
}

std::string Item(std::string_view word, std::int64_t count)
{
    std::string item(word);
    item += '=';
    item += std::to_string(count);
    return item;
}

class Ranking {
public:
    Ranking(const FrequencyTable& table, const Collator& collator) : table_(table), collator_(collator) {}

    std::vector<FrequencyTable::RankedWord> Run()
    {
        GroupSpellings();
        SortAsciiWords();
        MatchOthersWithAscii();
        std::vector<FrequencyTable::RankedWord> ranked;
        ranked.reserve(words_.size());
        for (const std::vector<std::size_t>& run : RunsOfEqualCount()) {
            std::vector<std::size_t> ordered = OrderRun(run);
            for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)  // descending
                ranked.push_back({table_.SpellingText(words_[*it].latest), words_[*it].count});
        }
        return ranked;
    }

private:
    // Numbers of spellings and keys fit 32 bits: a word takes at least two
    // bytes of text, and the text at most a few gigabytes.
    struct Word {
        std::int64_t count;
        std::uint32_t key;             // in asciiKeys_ or icuKeys_
        std::uint32_t representative;  // a spelling with that key
        std::uint32_t latest;          // the spelling met last
        std::uint32_t asciiRank = 0;   // place among the ASCII words in collation order
        bool ascii;                    // keyed by byte classes, else by ICU sort key
        bool merged = false;           // counted into an ASCII word
    };

    bool AppendClasses(std::string_view text, std::string& key) const
    {
        if (!collator_.HasAsciiClasses())
            return false;
        for (unsigned char byte : text) {
            const std::uint8_t cls = collator_.AsciiClass(byte);
            if (cls == 0)
                return false;
            if (cls != Collator::kIgnorableAscii)
                key.push_back(static_cast<char>(cls));
        }
        return true;
    }

    std::string_view KeyOf(const Word& w) const { return w.ascii ? asciiKeys_.Key(w.key) : icuKeys_.Key(w.key); }
    std::string_view TextOf(const Word& w) const { return table_.SpellingText(w.representative); }

    void Absorb(Word& into, std::size_t spelling, std::int64_t count, std::uint64_t lastSequence) const
    {
        into.count += count;
        if (lastSequence > table_.SpellingLastSequence(into.latest))
            into.latest = static_cast<std::uint32_t>(spelling);
    }

    // Spellings with equal keys are one word.
    void GroupSpellings()
    {
        const auto [firstKeys, secondKeys] = IcuKeysOfNonAsciiSpellings();
        std::vector<std::size_t> wordOfAscii, wordOfIcu;
        std::string classes;
        std::size_t nextIcuKey = 0;
        // At most one word per spelling: room for all at once, so that the
        // array is never held twice while it grows.
        words_.reserve(table_.SpellingCount());
        for (std::size_t k = 0; k < table_.SpellingCount(); ++k) {
            classes.clear();
            const bool ascii = AppendClasses(table_.SpellingText(k), classes);
            KeyIndex& index = ascii ? asciiKeys_ : icuKeys_;
            std::vector<std::size_t>& wordOf = ascii ? wordOfAscii : wordOfIcu;
            std::string_view key = classes;
            if (!ascii) {
                key = nextIcuKey < firstKeys.ends.size() ? firstKeys[nextIcuKey]
                                                         : secondKeys[nextIcuKey - firstKeys.ends.size()];
                ++nextIcuKey;
            }
            const auto [number, added] = index.Insert(key);
            if (added) {
                wordOf.push_back(words_.size());
                const auto spelling = static_cast<std::uint32_t>(k);
                words_.push_back(Word{table_.SpellingOccurrences(k), static_cast<std::uint32_t>(number), spelling,
                                      spelling, 0, ascii});
            } else {
                Absorb(words_[wordOf[number]], k, table_.SpellingOccurrences(k), table_.SpellingLastSequence(k));
            }
        }
    }

    // Sort keys end to end in one buffer, the cheapest way to hold many.
    struct Keys {
        std::string bytes;
        std::vector<std::size_t> ends;
        std::string_view operator[](std::size_t i) const
        {
            const std::size_t begin = i == 0 ? 0 : ends[i - 1];
            return std::string_view(bytes).substr(begin, ends[i] - begin);
        }
    };

    // The ICU sort keys of the spellings that byte classes cannot key, in
    // spelling order: the keys of the first half, then of the second. They are
    // most of the cost of ranking a text that is not plain ASCII, so a second
    // thread, with a collator of its own, makes the second half when there
    // are many.
    std::pair<Keys, Keys> IcuKeysOfNonAsciiSpellings() const
    {
        std::vector<std::size_t> spellings;
        std::string classes;
        for (std::size_t k = 0; k < table_.SpellingCount(); ++k) {
            classes.clear();
            if (!AppendClasses(table_.SpellingText(k), classes))
                spellings.push_back(k);
        }
        std::pair<Keys, Keys> keys;
        const auto makeKeys = [&](const Collator& collator, std::size_t first, std::size_t last, Keys& into) {
            into.ends.reserve(last - first);
            for (std::size_t i = first; i < last; ++i) {
                collator.AppendSortKey(table_.SpellingText(spellings[i]), into.bytes);
                into.ends.push_back(into.bytes.size());
            }
        };
        constexpr std::size_t WorthAThread = 4096;
        if (spellings.size() < WorthAThread || std::thread::hardware_concurrency() < 2) {
            makeKeys(collator_, 0, spellings.size(), keys.first);
            return keys;
        }
        const std::size_t half = spellings.size() / 2;
        const std::unique_ptr<Collator> own = collator_.Clone();
        std::exception_ptr failure;
        std::thread helper;
        try {
            helper = std::thread([&] {
                try {
                    makeKeys(*own, half, spellings.size(), keys.second);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had (the system is short of memory or threads):
            // the keys are made here, all of them.
            makeKeys(collator_, 0, spellings.size(), keys.first);
            return keys;
        }
        try {
            makeKeys(collator_, 0, half, keys.first);
        } catch (...) {
            helper.join();
            throw;
        }
        helper.join();
        if (failure)
            std::rethrow_exception(failure);
        return keys;
    }

    // The byte classes put the ASCII words in collation order.
    void SortAsciiWords()
    {
        for (std::size_t w = 0; w < words_.size(); ++w)
            if (words_[w].ascii)
                asciiInOrder_.push_back(w);
        SortByKey(asciiInOrder_, [&](std::size_t w) { return KeyOf(words_[w]); });
        for (std::size_t i = 0; i < asciiInOrder_.size(); ++i)
            words_[asciiInOrder_[i]].asciiRank = static_cast<std::uint32_t>(i);
    }

    // A non-ASCII spelling may still equal an ASCII word (a full-width or
    // ligature form, an ignorable character). Either search each such word
    // among the ASCII words in their order, or look each ASCII word's sort
    // key up among theirs: whichever side is smaller does the asking.
    void MatchOthersWithAscii()
    {
        std::vector<std::size_t> others;
        for (std::size_t w = 0; w < words_.size(); ++w)
            if (!words_[w].ascii)
                others.push_back(w);
        const std::vector<std::size_t>& ascii = asciiInOrder_;
        if (ascii.empty() || others.empty())
            return;
        const auto merge = [&](Word& into, Word& other) {
            Absorb(into, other.latest, other.count, table_.SpellingLastSequence(other.latest));
            other.merged = true;
        };
        if (others.size() <= ascii.size()) {
            for (std::size_t o : others) {
                const std::string_view text = TextOf(words_[o]);
                const auto it = std::lower_bound(ascii.begin(), ascii.end(), text, [&](std::size_t w, std::string_view t) {
                    return collator_.Compare(TextOf(words_[w]), t) < 0;
                });
                if (it != ascii.end() && collator_.Compare(TextOf(words_[*it]), text) == 0)
                    merge(words_[*it], words_[o]);
            }
            return;
        }
        std::vector<std::size_t> otherOfKey(icuKeys_.size());
        for (std::size_t o : others)
            otherOfKey[words_[o].key] = o;
        const std::size_t known = icuKeys_.size();
        for (std::size_t a : ascii) {
            const auto [number, added] = icuKeys_.Insert(collator_.SortKey(TextOf(words_[a])));
            if (!added && number < known)
                merge(words_[a], words_[otherOfKey[number]]);
        }
    }

    // The words, most frequent first, in runs of equal count; the ASCII
    // words of a run in collation order.
    std::vector<std::vector<std::size_t>> RunsOfEqualCount() const
    {
        // The ASCII words in collation order, then the others.
        std::vector<std::size_t> words = asciiInOrder_;
        for (std::size_t w = 0; w < words_.size(); ++w)
            if (!words_[w].ascii && !words_[w].merged)
                words.push_back(w);
        // Sorted into runs by count, keeping that order within a run: few
        // counts are distinct, and most are small.
        std::int64_t largest = 0;
        for (std::size_t w : words)
            largest = std::max(largest, words_[w].count);
        std::vector<std::int64_t> counts;
        if (largest <= static_cast<std::int64_t>(8 * words.size() + 64)) {
            std::vector<bool> present(static_cast<std::size_t>(largest) + 1);
            for (std::size_t w : words)
                present[static_cast<std::size_t>(words_[w].count)] = true;
            for (std::int64_t c = largest; c > 0; --c)
                if (present[static_cast<std::size_t>(c)])
                    counts.push_back(c);
        } else {
            for (std::size_t w : words)
                counts.push_back(words_[w].count);
            std::sort(counts.begin(), counts.end(), std::greater<>());
            counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
        }
        std::vector<std::vector<std::size_t>> runs(counts.size());
        for (std::size_t w : words) {
            const auto run = std::lower_bound(counts.begin(), counts.end(), words_[w].count, std::greater<>());
            runs[static_cast<std::size_t>(run - counts.begin())].push_back(w);
        }
        return runs;
    }

    // The words of one count in ascending order of their items.
    std::vector<std::size_t> OrderRun(const std::vector<std::size_t>& run)
    {
        const std::int64_t count = run.empty() ? 0 : words_[run.front()].count;
        std::vector<std::size_t> ascii, others;
        for (std::size_t w : run)
            (words_[w].ascii ? ascii : others).push_back(w);

        // ASCII items compare by the classes of word, "=" and count: as their
        // words do, except within runs that share a prefix (see OrderByIcuKeys).
        std::string suffix;
        AppendClasses("=" + std::to_string(count), suffix);
        std::vector<std::size_t> orderedAscii = ascii;
        for (std::size_t start = 0; start < orderedAscii.size();) {
            const std::string_view root = KeyOf(words_[orderedAscii[start]]);
            std::size_t end = start + 1;
            while (end < orderedAscii.size() && KeyOf(words_[orderedAscii[end]]).starts_with(root))
                ++end;
            if (end - start > 1)
                SortRangeByItemKeys(orderedAscii, start, end, [&](std::size_t w) {
                    return std::string(KeyOf(words_[w])) + suffix;
                });
            start = end;
        }

        if (others.empty())
            return orderedAscii;
        OrderByIcuKeys(others, count);
        if (orderedAscii.empty())
            return others;

        // Merge the two ordered lists, placing each item of the shorter one
        // by a binary search in the longer; as the shorter is in order, so
        // are the places.
        const bool othersShorter = others.size() <= orderedAscii.size();
        const std::vector<std::size_t>& shorter = othersShorter ? others : orderedAscii;
        const std::vector<std::size_t>& longer = othersShorter ? orderedAscii : others;
        std::vector<std::size_t> merged;
        merged.reserve(run.size());
        auto from = longer.begin();
        for (std::size_t w : shorter) {
            const std::string item = Item(TextOf(words_[w]), count);
            const auto place = std::lower_bound(from, longer.end(), item, [&](std::size_t a, const std::string& t) {
                return collator_.Compare(Item(TextOf(words_[a]), count), t) < 0;
            });
            merged.insert(merged.end(), from, place);
            merged.push_back(w);
            from = place;
        }
        merged.insert(merged.end(), from, longer.end());
        return merged;
    }

    // Sorts words with ICU keys by their items: by the words' keys, then by
    // the items' own keys within runs whose primary weights share a prefix.
    // Two items order as their words do unless one word's primary weights
    // are a prefix of the other's (then "=" and the count take part); such
    // words stand together in key order.
    void OrderByIcuKeys(std::vector<std::size_t>& members, std::int64_t count) const
    {
        SortByKey(members, [&](std::size_t w) { return KeyOf(words_[w]); });
        const auto primaryOf = [&](std::size_t w) {
            const std::string_view key = KeyOf(words_[w]);
            return key.substr(0, key.find('\x01'));
        };
        for (std::size_t start = 0; start < members.size();) {
            const std::string_view root = primaryOf(members[start]);
            std::size_t end = start + 1;
            while (end < members.size() && primaryOf(members[end]).starts_with(root))
                ++end;
            if (end - start > 1)
                SortRangeByItemKeys(members, start, end, [&](std::size_t w) {
                    return collator_.SortKey(Item(TextOf(words_[w]), count));
                });
            start = end;
        }
    }

    // Sorts members[start, end) by the keys that itemKey gives.
    template <typename ItemKey>
    static void SortRangeByItemKeys(std::vector<std::size_t>& members, std::size_t start, std::size_t end,
                                    ItemKey itemKey)
    {
        std::vector<std::pair<std::string, std::size_t>> keyed;
        for (std::size_t i = start; i < end; ++i)
            keyed.emplace_back(itemKey(members[i]), members[i]);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = start; i < end; ++i)
            members[i] = keyed[i - start].second;
    }

    const FrequencyTable& table_;
    const Collator& collator_;
    KeyIndex asciiKeys_;
    KeyIndex icuKeys_;
    std::vector<Word> words_;
    std::vector<std::size_t> asciiInOrder_;
};

}  // namespace

std::vector<FrequencyTable::RankedWord> RankWords(const FrequencyTable& table, const Collator& collator)
{
    return Ranking(table, collator).Run();
}

}  // namespace lexitally
