#include "detail/PhraseOrder.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "detail/OrderedKeys.h"
#include "detail/RankingOrder.h"

namespace lexitally::detail {

void AppendPhraseText(const FrequencyTable& words, std::span<const std::uint32_t> spellings, std::string& into)
{
    const std::size_t start = into.size();
    into.resize(start + PhraseTextBytes(words, spellings));
    WritePhraseText(words, spellings, into.data() + start);
}

std::size_t PhraseTextBytes(const FrequencyTable& words, std::span<const std::uint32_t> spellings)
{
    std::size_t bytes = spellings.size() - 1;  // the spaces
    for (const std::uint32_t spelling : spellings)
        bytes += words.SpellingText(spelling).size();
    return bytes;
}

char* WritePhraseText(const FrequencyTable& words, std::span<const std::uint32_t> spellings, char* out)
{
    for (std::size_t i = 0; i < spellings.size(); ++i) {
        if (i > 0)
            *out++ = ' ';
        const std::string_view text = words.SpellingText(spellings[i]);
        out = std::copy(text.begin(), text.end(), out);
    }
    return out;
}

namespace {

// Sorts `items` stably by key(item), a number below `range`.
template <typename Key>
void CountingSort(std::vector<std::uint32_t>& items, std::size_t range, Key key)
{
    std::vector<std::uint32_t> keys(items.size());
    std::vector<std::size_t> starts(range + 1, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        keys[i] = key(items[i]);
        ++starts[keys[i] + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::uint32_t> sorted(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        sorted[starts[keys[i]]++] = items[i];
    items.swap(sorted);
}

class PhraseRanking {
public:
    PhraseRanking(const PhraseTable& phrases, const FrequencyTable& words, const Collator& collator)
        : phrases_(phrases), words_(words), collator_(collator), length_(phrases.Length())
    {}

    std::optional<std::vector<RankedPhrase>> Run()
    {
        for (std::size_t k = 0; k < words_.SpellingCount(); ++k)
            if (words_.SpellingText(k).size() >= KeylessFrom)
                return std::nullopt;
        if (!collator_.SpaceSeparatesWords())
            return std::nullopt;
        ClassifyWords();
        if (!AllAboveSpace())
            return std::nullopt;
        GroupPhrases();
        std::vector<std::uint32_t> order = ByCount();
        std::vector<RankedPhrase> ranked;
        ranked.reserve(order.size());
        for (std::size_t start = 0; start < order.size();) {
            const std::int64_t count = groups_[order[start]].count;
            std::size_t end = start + 1;
            while (end < order.size() && groups_[order[end]].count == count)
                ++end;
            OrderRun(order, start, end, count);
            for (std::size_t i = end; i-- > start;)  // descending
                ranked.push_back({groups_[order[i]].latest, count});
            start = end;
        }
        return ranked;
    }

private:
    struct Group {
        std::int64_t count;
        std::uint32_t latest;  // the phrase met last
    };

    std::uint32_t PrimaryRank(std::uint32_t group, std::size_t i) const { return ranks_[group * length_ + i]; }
    std::string_view PrimaryOf(std::uint32_t wordClass) const
    {
        const std::string_view key = keys_.Key(wordClass);
        return key.substr(0, key.find('\x01'));
    }

    // Each spelling's class: spellings with equal sort keys are one word,
    // and the classes are numbered in collation order. Sort keys order by
    // their primary weights first, so the classes with equal primary weights
    // stand together; each class's primary rank numbers those runs.
    void ClassifyWords()
    {
        const std::size_t spellings = words_.SpellingCount();
        const auto textOf = [&](std::size_t k) { return words_.SpellingText(k); };
        classOf_ = NumberSortKeys(collator_, spellings, textOf, keys_);
        representative_.assign(keys_.size(), 0);
        for (std::size_t k = spellings; k-- > 0;)
            representative_[classOf_[k]] = static_cast<std::uint32_t>(k);
        primaryRank_.resize(keys_.size());
        for (std::uint32_t c = 0; c < keys_.size(); ++c)
            primaryRank_[c] = c == 0 ? 0 : primaryRank_[c - 1] + (PrimaryOf(c) != PrimaryOf(c - 1) ? 1 : 0);
        primaries_ = keys_.size() == 0 ? 0 : primaryRank_.back() + 1;
        std::vector<std::string_view> primaryKeys(primaries_);  // for each primary rank
        for (std::uint32_t c = 0; c < keys_.size(); ++c)
            primaryKeys[primaryRank_[c]] = PrimaryOf(c);
        // In key order, the keys that begin with a key follow it at once: the
        // ranks whose keys begin with a rank's key end at its prefixEnd_. The
        // ranks on the stack are those whose keys begin the current one.
        prefixEnd_.resize(primaries_);
        std::vector<std::uint32_t> open;
        for (std::uint32_t p = 0; p < primaries_; ++p) {
            while (!open.empty() && !primaryKeys[p].starts_with(primaryKeys[open.back()])) {
                prefixEnd_[open.back()] = p - 1;
                open.pop_back();
            }
            open.push_back(p);
        }
        for (const std::uint32_t p : open)
            prefixEnd_[p] = static_cast<std::uint32_t>(primaries_ - 1);
    }

    // Whether every word's primary weights are above the space's. Equal
    // words have equal primary weights, so one spelling of each tells.
    bool AllAboveSpace() const
    {
        const std::uint8_t space = collator_.AsciiClass(' ');
        const std::uint32_t spacePrimary = collator_.SpacePrimary();
        const auto aboveSpace = [&](char c) {
            const std::uint8_t cls = collator_.AsciiClass(static_cast<unsigned char>(c));
            return cls != 0 && cls > space;  // IgnorableAscii is the highest
        };
        for (const std::uint32_t spelling : representative_) {
            const std::string_view text = words_.SpellingText(spelling);
            // Most words are settled by the classes of their ASCII bytes.
            const bool byClasses = space != 0 && std::all_of(text.begin(), text.end(), aboveSpace);
            if (!byClasses && !collator_.PrimariesAbove(text, spacePrimary))
                return false;
        }
        return true;
    }

    // Phrases whose words are of the same classes, one by one, are one. The
    // phrases sorted by the primary ranks of their words stand in runs of
    // equal ranks, each run holding whole groups (a class has one primary
    // rank); sorted by their classes, a run's groups come together. The
    // groups are then in the order of their primary ranks.
    void GroupPhrases()
    {
        const std::size_t count = phrases_.PhraseCount();
        const auto primaryAt = [&](std::uint32_t p, std::size_t i) {
            return primaryRank_[classOf_[phrases_.Words(p)[i]]];
        };
        std::vector<std::uint32_t> order(count);
        std::iota(order.begin(), order.end(), 0u);
        for (std::size_t i = length_; i-- > 0;)
            CountingSort(order, primaries_, [&](std::uint32_t p) { return primaryAt(p, i); });
        const auto samePrimaries = [&](std::uint32_t a, std::uint32_t b) {
            for (std::size_t i = 0; i < length_; ++i)
                if (primaryAt(a, i) != primaryAt(b, i))
                    return false;
            return true;
        };
        // The order of the classes of two phrases, word by word: <0, 0, >0.
        const auto compareClasses = [&](std::uint32_t a, std::uint32_t b) {
            const std::span<const std::uint32_t> x = phrases_.Words(a), y = phrases_.Words(b);
            for (std::size_t i = 0; i < length_; ++i)
                if (classOf_[x[i]] != classOf_[y[i]])
                    return classOf_[x[i]] < classOf_[y[i]] ? -1 : 1;
            return 0;
        };
        const auto classesBefore = [&](std::uint32_t a, std::uint32_t b) { return compareClasses(a, b) < 0; };
        // Every class has a spelling of its own: phrases of the same classes
        // would be the same phrase, so no two are one.
        const bool spellingsAreWords = keys_.size() == words_.SpellingCount();
        groups_.reserve(count);
        ranks_.reserve(count * length_);
        for (std::size_t start = 0; start < count;) {
            std::size_t end = start + 1;
            while (end < count && samePrimaries(order[start], order[end]))
                ++end;
            if (!spellingsAreWords && end - start > 1)
                std::sort(order.begin() + static_cast<std::ptrdiff_t>(start),
                          order.begin() + static_cast<std::ptrdiff_t>(end), classesBefore);
            for (std::size_t i = start; i < end; ++i) {
                const std::uint32_t p = order[i];
                if (i > start && !spellingsAreWords && compareClasses(order[i - 1], p) == 0) {
                    Group& group = groups_.back();
                    group.count += phrases_.Occurrences(p);
                    if (phrases_.LastSequence(p) > phrases_.LastSequence(group.latest))
                        group.latest = p;
                    continue;
                }
                groups_.push_back({phrases_.Occurrences(p), p});
                for (std::size_t w = 0; w < length_; ++w)
                    ranks_.push_back(primaryAt(p, w));
            }
            start = end;
        }
    }

    // The groups by count descending; among equal counts they stay in the
    // order of their primary ranks.
    std::vector<std::uint32_t> ByCount() const
    {
        std::vector<std::uint32_t> order(groups_.size());
        std::iota(order.begin(), order.end(), 0u);
        // Most counts are small: those go by a counting sort, the few large
        // ones by a stable sort in front of them.
        constexpr std::int64_t Small = 1024;
        CountingSort(order, Small + 1, [&](std::uint32_t g) {
            return static_cast<std::uint32_t>(Small - std::min(groups_[g].count - 1, Small));
        });
        const auto large =
            std::partition_point(order.begin(), order.end(), [&](std::uint32_t g) { return groups_[g].count > Small; });
        std::stable_sort(order.begin(), large,
                         [&](std::uint32_t a, std::uint32_t b) { return groups_[a].count > groups_[b].count; });
        return order;
    }

    // Orders order[start, end), groups of one count in the order of their
    // primary ranks, ascending by their items. Items order as their primary
    // ranks do, except where the words before the last are equal at the
    // primary level and one last word's primary weights are a prefix of the
    // other's: such groups stand together, and their items' keys decide.
    void OrderRun(std::vector<std::uint32_t>& order, std::size_t start, std::size_t end, std::int64_t count) const
    {
        const auto sameLead = [&](std::uint32_t a, std::uint32_t b) {
            for (std::size_t i = 0; i + 1 < length_; ++i)
                if (PrimaryRank(a, i) != PrimaryRank(b, i))
                    return false;
            return true;
        };
        // The primary ranks of the last words, looked up once.
        lastPrimaries_.resize(end - start);
        for (std::size_t i = start; i < end; ++i)
            lastPrimaries_[i - start] = PrimaryRank(order[i], length_ - 1);
        for (std::size_t from = start; from < end;) {
            const std::uint32_t root = lastPrimaries_[from - start];
            std::size_t to = from + 1;
            while (to < end) {
                const std::uint32_t last = lastPrimaries_[to - start];
                if (last < root || last > prefixEnd_[root])  // root's key does not begin last's
                    break;
                if (!sameLead(order[from], order[to]))
                    break;
                ++to;
            }
            if (to - from > 1)
                SortByItemKeys(order, from, to, count);
            from = to;
        }
    }

    // Sorts order[from, to) by the keys of their items. Items of plain
    // ASCII compare as the sequences of their bytes' classes, where the
    // collator has them; the words before the last, equal at the primary
    // level, then have the same classes, so the last word and the count
    // decide. Other items need ICU's keys.
    void SortByItemKeys(std::vector<std::uint32_t>& order, std::size_t from, std::size_t to, std::int64_t count) const
    {
        // In two steps: GCC 12 for Windows warns falsely of an overlapping
        // copy in "=" + a temporary string.
        std::string suffix = "=";
        suffix += std::to_string(count);
        bool byClasses = collator_.HasAsciiClasses();
        for (std::size_t i = from; i < to && byClasses; ++i)
            for (const std::uint32_t word : phrases_.Words(groups_[order[i]].latest))
                byClasses = byClasses && HasClasses(words_.SpellingText(word));
        std::vector<std::pair<std::string, std::uint32_t>> keyed;
        keyed.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            const std::span<const std::uint32_t> words = phrases_.Words(groups_[order[i]].latest);
            std::string key;
            if (byClasses) {
                key = ClassesOf(words_.SpellingText(words.back()));
                key += ClassesOf(suffix);
            } else {
                std::string item;
                AppendPhraseText(words_, words, item);
                key = collator_.SortKey(item += suffix);
            }
            keyed.emplace_back(std::move(key), order[i]);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = from; i < to; ++i)
            order[i] = keyed[i - from].second;
    }

    bool HasClasses(std::string_view text) const
    {
        return std::all_of(text.begin(), text.end(),
                           [&](char c) { return collator_.AsciiClass(static_cast<unsigned char>(c)) != 0; });
    }
    // The classes of the bytes of `text`, leaving out those of none.
    std::string ClassesOf(std::string_view text) const
    {
        std::string classes;
        for (const char c : text)
            if (const std::uint8_t cls = collator_.AsciiClass(static_cast<unsigned char>(c));
                cls != Collator::IgnorableAscii)
                classes += static_cast<char>(cls);
        return classes;
    }

    const PhraseTable& phrases_;
    const FrequencyTable& words_;
    const Collator& collator_;
    const std::size_t length_;
    OrderedKeys keys_;                           // each class's sort key
    std::vector<std::uint32_t> classOf_;         // for each spelling
    std::vector<std::uint32_t> representative_;  // for each class, a spelling of it
    std::vector<std::uint32_t> primaryRank_;     // for each class
    std::size_t primaries_ = 0;                  // the number of distinct primary ranks
    std::vector<std::uint32_t> prefixEnd_;       // for each primary rank
    mutable std::vector<std::uint32_t> lastPrimaries_;
    std::vector<Group> groups_;
    std::vector<std::uint32_t> ranks_;  // for each group, the primary ranks of its words
};

}  // namespace

std::optional<std::vector<RankedPhrase>> RankPhrasesByWords(const PhraseTable& phrases, const FrequencyTable& words,
                                                            const Collator& collator)
{
    return PhraseRanking(phrases, words, collator).Run();
}

}  // namespace lexitally::detail
