#include "detail/RankingOrder.h"

#include <algorithm>
#include <functional>
#include <span>
#include <string>

#include "detail/KeyList.h"
#include "detail/OrderedKeys.h"

namespace lexitally::detail {

namespace {

// Whether a + suffix sorts before b + suffix, bytes compared unsigned, as
// std::string compares them, without making either string.
bool LessWithSuffix(std::string_view a, std::string_view b, std::string_view suffix)
{
    const std::size_t common = std::min(a.size(), b.size());
    if (const int order = a.substr(0, common).compare(b.substr(0, common)); order != 0)
        return order < 0;
    const auto at = [&](std::string_view s, std::size_t i) {
        return static_cast<unsigned char>(i < s.size() ? s[i] : suffix[i - s.size()]);
    };
    const std::size_t end = std::min(a.size(), b.size()) + suffix.size();
    for (std::size_t i = common; i < end; ++i)
        if (at(a, i) != at(b, i))
            return at(a, i) < at(b, i);
    return a.size() < b.size();
}

// The first place in [from, to) where `before` turns false, as
// std::partition_point finds it, but sought from `from` in steps that double:
// a series of searches that each start where the last one ended costs the
// logarithm of the distance each moves rather than of the whole range.
template <typename Iterator, typename Before>
Iterator GallopingPartitionPoint(Iterator from, Iterator to, Before before)
{
    std::ptrdiff_t step = 1;
    while (step < to - from && before(from[step - 1])) {
        from += step;
        step *= 2;
    }
    return std::partition_point(from, from + std::min(step, to - from), before);
}

std::string Item(std::string_view word, std::int64_t count)
{
    // Sized at once: growing by appends would hold a long word twice more.
    const std::string number = std::to_string(count);
    std::string item;
    item.reserve(word.size() + 1 + number.size());
    item.append(word).append(1, '=').append(number);
    return item;
}

class WordRanker {
public:
    WordRanker(const FrequencyTable& table, const Collator& collator) : table_(table), collator_(collator) {}

    std::vector<FrequencyTable::RankedWord> Run()
    {
        GroupSpellings();
        MatchOthersWithAscii();
        MatchKeyless();
        std::vector<std::size_t> runEnds;
        std::vector<WordNumber> order = ByCount(runEnds);
        std::size_t runStart = 0;
        for (const std::size_t runEnd : runEnds) {
            const std::span<WordNumber> run = std::span<WordNumber>(order).subspan(runStart, runEnd - runStart);
            const std::vector<WordNumber> ordered = OrderRun(run);
            std::copy(ordered.rbegin(), ordered.rend(), run.begin());  // descending
            runStart = runEnd;
        }
        // The keys have done their work: their memory goes before the list
        // that is handed on takes its own.
        ReleaseKeys();
        std::vector<FrequencyTable::RankedWord> ranked;
        ranked.reserve(order.size());
        for (const WordNumber w : order)
            ranked.push_back({table_.SpellingText(words_[w].latest), words_[w].count});
        return ranked;
    }

private:
    // Numbers of spellings, keys and words fit 32 bits: a word takes at
    // least two bytes of text, and the text at most a few gigabytes.
    using WordNumber = std::uint32_t;
    struct Word {
        std::int64_t count;
        std::uint32_t key;             // in asciiKeys_ or icuKeys_
        std::uint32_t representative;  // a spelling with that key
        std::uint32_t latest;          // the spelling met last
        bool ascii;                    // keyed by byte classes, else by ICU sort key
        bool merged = false;           // counted into another word
        bool keyless = false;          // too long for a key (KeylessFrom)
    };

    std::string_view KeyOf(const Word& w) const { return w.ascii ? asciiKeys_.Key(w.key) : icuKeys_.Key(w.key); }
    std::string_view TextOf(const Word& w) const { return table_.SpellingText(w.representative); }
    bool IsKeyless(std::size_t spelling) const { return table_.SpellingText(spelling).size() >= KeylessFrom; }

    void Absorb(Word& into, std::size_t spelling, std::int64_t count, std::uint64_t lastSequence) const
    {
        into.count += count;
        if (lastSequence > table_.SpellingLastSequence(into.latest))
            into.latest = static_cast<std::uint32_t>(spelling);
    }

    // Spellings with equal keys are one word. The byte-class keys are made
    // first, then the ICU keys of the spellings that have none; the words are
    // then formed in spelling order.
    void GroupSpellings()
    {
        const std::size_t spellings = table_.SpellingCount();
        // A lone spelling has nothing to be grouped with or ordered against,
        // so it goes without a key, which for one huge word (a text with no
        // delimiter, say) would take as much memory as the word or more.
        if (spellings == 1) {
            KeyList empty;
            empty.Add({});
            icuKeys_.Number(std::move(empty));
            words_.push_back(Word{table_.SpellingOccurrences(0), 0, 0, 0, false});
            icuInOrder_ = {0};
            return;
        }
        std::vector<std::uint32_t> asciiKeyOf(spellings, None);
        KeyAscii(asciiKeyOf);
        std::vector<std::uint32_t> others;
        for (std::size_t k = 0; k < spellings; ++k)
            if (asciiKeyOf[k] == None && !IsKeyless(k))
                others.push_back(static_cast<std::uint32_t>(k));

        const std::vector<std::uint32_t> icuNumberOf = NumberIcuKeys(others);
        std::vector<std::uint32_t>().swap(others);

        std::vector<std::uint32_t> wordOfAscii(asciiKeys_.size(), None);
        std::vector<std::uint32_t> wordOfIcu(icuKeys_.size(), None);
        words_.reserve(asciiKeys_.size() + icuKeys_.size());
        std::size_t nextIcuKey = 0;
        for (std::size_t k = 0; k < spellings; ++k) {
            if (IsKeyless(k)) {
                const auto spelling = static_cast<std::uint32_t>(k);
                keyless_.push_back(static_cast<WordNumber>(words_.size()));
                words_.push_back(Word{table_.SpellingOccurrences(k), 0, spelling, spelling, false, false, true});
                continue;
            }
            const bool ascii = asciiKeyOf[k] != None;
            const std::uint32_t number = ascii ? asciiKeyOf[k] : icuNumberOf[nextIcuKey++];
            std::uint32_t& word = (ascii ? wordOfAscii : wordOfIcu)[number];
            if (word == None) {
                word = static_cast<std::uint32_t>(words_.size());
                const auto spelling = static_cast<std::uint32_t>(k);
                words_.push_back(Word{table_.SpellingOccurrences(k), number, spelling, spelling, ascii});
            } else {
                Absorb(words_[word], k, table_.SpellingOccurrences(k), table_.SpellingLastSequence(k));
            }
        }
        // The byte classes put the ASCII words in collation order, and their
        // keys are numbered in that order; so do the ICU keys.
        asciiInOrder_ = std::move(wordOfAscii);
        icuInOrder_ = std::move(wordOfIcu);
    }

    // The byte-class keys of the spellings that have one, numbered in key
    // order into asciiKeys_, and each spelling's number into keyOf.
    void KeyAscii(std::vector<std::uint32_t>& keyOf)
    {
        // Sized by the spellings whose first byte has a class: a text of
        // other scripts has few.
        std::size_t candidates = 0;
        std::size_t bytes = 0;
        for (std::size_t k = 0; k < keyOf.size(); ++k) {
            const std::string_view text = table_.SpellingText(k);
            if (!text.empty() && !IsKeyless(k) && collator_.AsciiClass(static_cast<unsigned char>(text[0])) != 0) {
                ++candidates;
                bytes += text.size();
            }
        }
        KeyList keys;
        keys.Reserve(candidates, bytes);
        std::vector<std::uint32_t> keyed;  // the spellings that have a class key
        keyed.reserve(candidates);
        // Written where the list keeps them: a long word's key is not made
        // twice over.
        for (std::size_t k = 0; k < keyOf.size(); ++k)
            if (!IsKeyless(k) &&
                keys.AddIf([&](std::string& into) { return collator_.AppendClassKey(table_.SpellingText(k), into); }))
                keyed.push_back(static_cast<std::uint32_t>(k));
        const std::vector<std::uint32_t> numbers = asciiKeys_.Number(std::move(keys));
        for (std::size_t i = 0; i < keyed.size(); ++i)
            keyOf[keyed[i]] = numbers[i];
    }

    // The ICU sort keys of `spellings`, numbered into icuKeys_; returns each
    // spelling's number.
    std::vector<std::uint32_t> NumberIcuKeys(const std::vector<std::uint32_t>& spellings)
    {
        const auto textOf = [&](std::size_t i) { return table_.SpellingText(spellings[i]); };
        return NumberSortKeys(collator_, spellings.size(), textOf, icuKeys_);
    }

    // A non-ASCII spelling may still equal an ASCII word (a full-width or
    // ligature form, an ignorable character). Both lists are in collation
    // order: each word of the shorter is sought in the longer from where the
    // search for the one before it ended.
    void MatchOthersWithAscii()
    {
        const std::vector<WordNumber>& ascii = asciiInOrder_;
        const std::vector<WordNumber>& others = icuInOrder_;
        const bool othersAsk = others.size() <= ascii.size();
        const std::vector<WordNumber>& asking = othersAsk ? others : ascii;
        const std::vector<WordNumber>& asked = othersAsk ? ascii : others;
        auto from = asked.begin();
        for (const WordNumber w : asking) {
            const std::string_view text = TextOf(words_[w]);
            from = GallopingPartitionPoint(
                from, asked.end(), [&](WordNumber a) { return collator_.Compare(TextOf(words_[a]), text) < 0; });
            if (from == asked.end())
                break;
            if (collator_.Compare(TextOf(words_[*from]), text) == 0) {
                Word& asciiWord = words_[othersAsk ? *from : w];
                Word& other = words_[othersAsk ? w : *from];
                Absorb(asciiWord, other.latest, other.count, table_.SpellingLastSequence(other.latest));
                other.merged = true;
            }
        }
    }

    // The index in `ordered` (words in collation order) of a word equal to
    // `text`, or None.
    std::uint32_t FindEqual(const std::vector<WordNumber>& ordered, std::string_view text) const
    {
        const auto it = std::lower_bound(ordered.begin(), ordered.end(), text, [&](WordNumber w, std::string_view t) {
            return collator_.Compare(TextOf(words_[w]), t) < 0;
        });
        if (it == ordered.end() || collator_.Compare(TextOf(words_[*it]), text) != 0)
            return None;
        return static_cast<std::uint32_t>(it - ordered.begin());
    }

    // Each keyless word is counted into a word it equals: an ASCII word, one
    // with an ICU key (not merged itself: an equal ASCII word is found
    // first), or a keyless word before it.
    void MatchKeyless()
    {
        const auto merge = [&](Word& into, Word& other) {
            Absorb(into, other.latest, other.count, table_.SpellingLastSequence(other.latest));
            other.merged = true;
        };
        for (std::size_t i = 0; i < keyless_.size(); ++i) {
            Word& word = words_[keyless_[i]];
            const std::string_view text = TextOf(word);
            if (const std::uint32_t at = FindEqual(asciiInOrder_, text); at != None) {
                merge(words_[asciiInOrder_[at]], word);
                continue;
            }
            if (const std::uint32_t at = FindEqual(icuInOrder_, text); at != None) {
                merge(words_[icuInOrder_[at]], word);
                continue;
            }
            for (std::size_t j = 0; j < i; ++j) {
                Word& earlier = words_[keyless_[j]];
                if (!earlier.merged && collator_.Compare(TextOf(earlier), text) == 0) {
                    merge(earlier, word);
                    break;
                }
            }
        }
    }

    // The words, most frequent first: runs of equal count, each ending
    // before the next of `runEnds`; the ASCII words of a run in collation
    // order, the others after them, those with ICU keys in key order.
    std::vector<WordNumber> ByCount(std::vector<std::size_t>& runEnds) const
    {
        // Each kind in its own order, which the sorts below keep within a run.
        std::vector<WordNumber> words = asciiInOrder_;
        for (const std::vector<WordNumber>* kind : {&icuInOrder_, &keyless_})
            for (const WordNumber w : *kind)
                if (!words_[w].merged)
                    words.push_back(w);
        // Most counts are small: those go by a counting sort, the few large
        // ones by a stable sort in front of them. Both keep the order within
        // a run.
        constexpr std::int64_t Small = 1024;
        std::vector<WordNumber> sorted;
        sorted.reserve(words.size());
        std::vector<std::size_t> next(Small + 1);
        for (const WordNumber w : words) {
            if (words_[w].count > Small)
                sorted.push_back(w);
            else
                ++next[static_cast<std::size_t>(words_[w].count)];
        }
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](WordNumber a, WordNumber b) { return words_[a].count > words_[b].count; });
        std::size_t place = sorted.size();
        for (std::size_t c = Small + 1; c-- > 1;) {
            const std::size_t members = next[c];
            next[c] = place;
            place += members;
        }
        sorted.resize(words.size());
        for (const WordNumber w : words)
            if (words_[w].count <= Small)
                sorted[next[static_cast<std::size_t>(words_[w].count)]++] = w;

        runEnds.clear();
        for (std::size_t i = 1; i <= sorted.size(); ++i)
            if (i == sorted.size() || words_[sorted[i]].count != words_[sorted[i - 1]].count)
                runEnds.push_back(i);
        return sorted;
    }

    void ReleaseKeys()
    {
        OrderedKeys().Swap(asciiKeys_);
        OrderedKeys().Swap(icuKeys_);
        std::vector<WordNumber>().swap(asciiInOrder_);
        std::vector<WordNumber>().swap(icuInOrder_);
    }

    // The words of one count in ascending order of their items.
    std::vector<WordNumber> OrderRun(std::span<const WordNumber> run)
    {
        const std::int64_t count = run.empty() ? 0 : words_[run.front()].count;
        std::size_t asciiWords = 0;
        for (const WordNumber w : run)
            asciiWords += words_[w].ascii;
        std::vector<WordNumber> ascii, others, keyless;
        ascii.reserve(asciiWords);
        others.reserve(run.size() - asciiWords);
        for (const WordNumber w : run)
            (words_[w].ascii ? ascii : words_[w].keyless ? keyless : others).push_back(w);

        // ASCII items compare by the classes of word, "=" and count: as their
        // words do, except within runs that share a prefix (see OrderByIcuKeys).
        std::string suffix;
        collator_.AppendClassKey("=" + std::to_string(count), suffix);
        std::vector<WordNumber> orderedAscii = std::move(ascii);
        for (std::size_t start = 0; start < orderedAscii.size();) {
            const std::string_view root = KeyOf(words_[orderedAscii[start]]);
            std::size_t end = start + 1;
            while (end < orderedAscii.size() && KeyOf(words_[orderedAscii[end]]).starts_with(root))
                ++end;
            if (end - start > 1)
                std::stable_sort(orderedAscii.begin() + static_cast<std::ptrdiff_t>(start),
                                 orderedAscii.begin() + static_cast<std::ptrdiff_t>(end),
                                 [&](WordNumber a, WordNumber b) {
                                     return LessWithSuffix(KeyOf(words_[a]), KeyOf(words_[b]), suffix);
                                 });
            start = end;
        }

        std::vector<WordNumber> ordered = MergeByItems(std::move(orderedAscii), std::move(others), count);
        // Each keyless word by a binary search among the others' items, its
        // own item made once.
        for (const WordNumber w : keyless) {
            const std::string item = Item(TextOf(words_[w]), count);
            const auto place =
                std::lower_bound(ordered.begin(), ordered.end(), item, [&](WordNumber a, const std::string& t) {
                    return collator_.Compare(Item(TextOf(words_[a]), count), t) < 0;
                });
            ordered.insert(place, w);
        }
        return ordered;
    }

    // The ASCII words of a run, in order, merged with the words of the run
    // that have ICU keys.
    std::vector<WordNumber> MergeByItems(std::vector<WordNumber> orderedAscii, std::vector<WordNumber> others,
                                         std::int64_t count) const
    {
        if (others.empty())
            return orderedAscii;
        OrderByIcuKeys(others, count);
        if (orderedAscii.empty())
            return others;

        // Merge the two ordered lists, placing each item of the shorter one
        // by a search in the longer from the place of the one before it.
        const bool othersShorter = others.size() <= orderedAscii.size();
        const std::vector<WordNumber>& shorter = othersShorter ? others : orderedAscii;
        const std::vector<WordNumber>& longer = othersShorter ? orderedAscii : others;
        std::vector<WordNumber> merged;
        merged.reserve(orderedAscii.size() + others.size());
        const std::string suffix = Item("", count);
        std::string item, other;
        auto from = longer.begin();
        for (const WordNumber w : shorter) {
            item.assign(TextOf(words_[w])).append(suffix);
            const auto place = GallopingPartitionPoint(from, longer.end(), [&](WordNumber a) {
                other.assign(TextOf(words_[a])).append(suffix);
                return collator_.Compare(other, item) < 0;
            });
            merged.insert(merged.end(), from, place);
            merged.push_back(w);
            from = place;
        }
        merged.insert(merged.end(), from, longer.end());
        return merged;
    }

    // Sorts words with ICU keys, given in key order, by their items: as
    // their words, except within runs whose primary weights share a prefix.
    // Two items order as their words do unless one word's primary weights
    // are a prefix of the other's (then "=" and the count take part); such
    // words stand together in key order.
    void OrderByIcuKeys(std::vector<WordNumber>& members, std::int64_t count) const
    {
        for (std::size_t start = 0; start < members.size();) {
            // The primary weights end at the first 01, which no weight
            // contains: a key that starts with them has them as a prefix of its own.
            const std::string_view first = KeyOf(words_[members[start]]);
            const std::string_view root = first.substr(0, first.find('\x01'));
            std::size_t end = start + 1;
            while (end < members.size() && KeyOf(words_[members[end]]).starts_with(root))
                ++end;
            if (end - start > 1 && !InItemOrder(std::span(members).subspan(start, end - start), count))
                SortRangeByItemKeys(members, start, end,
                                    [&](WordNumber w) { return collator_.SortKey(Item(TextOf(words_[w]), count)); });
            start = end;
        }
    }

    // Whether `words` are in the order of their items. Most runs that share a
    // prefix are: comparing neighbours shows it for less than making every
    // item's key.
    bool InItemOrder(std::span<const WordNumber> words, std::int64_t count) const
    {
        const std::string suffix = Item("", count);
        std::string previous(TextOf(words_[words[0]])), item;
        previous.append(suffix);
        for (const WordNumber w : words.subspan(1)) {
            item.assign(TextOf(words_[w])).append(suffix);
            if (collator_.Compare(previous, item) > 0)
                return false;
            previous.swap(item);
        }
        return true;
    }

    // Sorts members[start, end) by the keys that itemKey gives.
    template <typename ItemKey>
    static void SortRangeByItemKeys(std::vector<WordNumber>& members, std::size_t start, std::size_t end,
                                    ItemKey itemKey)
    {
        std::vector<std::pair<std::string, WordNumber>> keyed;
        for (std::size_t i = start; i < end; ++i)
            keyed.emplace_back(itemKey(members[i]), members[i]);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = start; i < end; ++i)
            members[i] = keyed[i - start].second;
    }

    const FrequencyTable& table_;
    const Collator& collator_;
    static constexpr std::uint32_t None = UINT32_MAX;
    OrderedKeys asciiKeys_;
    OrderedKeys icuKeys_;
    std::vector<Word> words_;
    std::vector<WordNumber> asciiInOrder_;
    std::vector<WordNumber> icuInOrder_;
    std::vector<WordNumber> keyless_;
};

}  // namespace

std::vector<FrequencyTable::RankedWord> RankWords(const FrequencyTable& table, const Collator& collator)
{
    return WordRanker(table, collator).Run();
}

std::vector<std::uint32_t> NumberSortKeys(const Collator& collator, std::size_t count,
                                          const std::function<std::string_view(std::size_t)>& textOf, OrderedKeys& keys)
{
    KeyList list;
    list.Reserve(count, 0);
    for (std::size_t i = 0; i < count; ++i)
        list.AddWith([&](std::string& bytes) { collator.AppendSortKey(textOf(i), bytes); });
    return keys.Number(std::move(list));
}

}  // namespace lexitally::detail
