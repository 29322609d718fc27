#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "detail/UserSettings.h"

struct UCollator;

namespace lexitally {

// The linguistic comparison behind every lookup and sort of words: ICU
// collation in a locale at secondary strength, so letter case is ignored and
// accents are not ("Café" equals "CAFÉ", "café" differs from "cafe").
// Texts are UTF-8. A byte that is not part of well-formed UTF-8 stands for a
// character of its own, the lone surrogate U+DC00 plus its value (as Python's
// surrogateescape keeps such bytes), which no well-formed text can hold: such
// bytes compare by their values, after the letters of every script, and
// have no case.
class Collator {
public:
    // `locale` is a POSIX or ICU locale name such as "en_US.UTF-8" or "de_DE".
    // The empty name, "C", "C.UTF-8" and "POSIX" select the root collation:
    // their ICU equivalent (en_US_POSIX) orders by bytes with case significant,
    // which would defeat the point.
    explicit Collator(std::string_view locale);
    ~Collator();
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;

    // -1, 0 or 1 as a sorts before, equal to or after b.
    int Compare(std::string_view a, std::string_view b) const;

    // Appends the binary sort key of `text` to `key`. Two texts compare equal
    // exactly when their keys are equal, and keys order as the texts do.
    void AppendSortKey(std::string_view text, std::string& key) const;
    std::string SortKey(std::string_view text) const;

    // For texts of plain ASCII the collation usually reduces to comparing
    // bytes through a table: every ASCII character then has one collation
    // element or none at all, letters differing only in case share it, and
    // no contraction or expansion joins in. When the locale behaves so
    // (checked once, here; known for the root collation), AsciiClass() gives
    // each such byte a class: two strings of them compare as their class
    // sequences do, lexicographically, and are equal exactly when those are
    // equal.
    // Class 0 marks a byte outside that scheme, or every byte when the
    // locale does not behave so; IgnorableAscii a byte with no weight at
    // all, to be left out of the sequence.
    static constexpr std::uint8_t IgnorableAscii = 0xFF;
    std::uint8_t AsciiClass(unsigned char byte) const { return asciiClasses_[byte]; }
    // Whether this collation gives the ASCII bytes classes at all.
    bool HasAsciiClasses() const { return asciiClasses_['a'] != 0; }

    // Appends the class key of `text` to `key`: the classes of its bytes,
    // ignorable ones left out. Two texts that both have class keys are equal
    // exactly when their keys are, and order as their keys do. False,
    // appending nothing, when a byte has no class.
    bool AppendClassKey(std::string_view text, std::string& key) const
    {
        if (!HasAsciiClasses())
            return false;
        const std::size_t start = key.size();
        key.resize(start + text.size());
        char* const begin = key.data() + start;
        char* out = begin;
        for (const unsigned char byte : text) {
            const std::uint8_t cls = asciiClasses_[byte];
            if (cls == 0) {
                key.resize(start);
                return false;
            }
            *out = static_cast<char>(cls);
            out += cls != IgnorableAscii;
        }
        key.resize(start + static_cast<std::size_t>(out - begin));
        return true;
    }

    // Whether texts that join words by single spaces may be compared word by
    // word: the space has a primary weight of its own (it is not ignored, as
    // under alternate=shifted) and no contraction or context rule of the
    // collation holds it, so the elements of such a text are those of its
    // words with the space's between them. Where every word's primary
    // weights are above the space's (PrimariesAbove), the primary weights of
    // two such texts then first differ within the first pair of words that
    // differ at that level.
    bool SpaceSeparatesWords() const;
    // The upper 16 bits of the space's primary weight; 0 when it has none.
    std::uint32_t SpacePrimary() const;
    // Whether every collation element of `text` that has a primary weight
    // has one above `primary` (the upper 16 bits of a weight).
    bool PrimariesAbove(std::string_view text, std::uint32_t primary) const;

    // The ICU locale id in use ("" for the root collation).
    const std::string& LocaleId() const { return localeId_; }

    // Whether ICU knows `locale`, a name as the constructor takes it, for
    // the user to choose: the root names above, or a name ICU has locale data
    // for, or one whose collation ICU finds and whose region, if any, ICU
    // knows and which has no variant. Unknown, ICU would fall back silently to
    // the root collation ("xx_YY", "../../etc") or take a part as something
    // else ("de__DE": German with a variant named "DE").
    static bool IsKnownLocale(std::string_view locale);

    // Whether `locale` carries settings of its own besides naming a locale:
    // ICU keywords after "@" ("de@collation=phonebook", "en@colNumeric=yes")
    // or BCP-47 extensions and private use ("en-u-kn", "en-u-ka-shifted",
    // "en-x-mine"). A POSIX modifier ("de_DE@euro") is none.
    static bool HasKeywords(std::string_view locale);

    // A locale setting of the user's (see detail::UserLocaleSetting).
    using LocaleSetting = detail::UserLocaleSetting;
    // The collation locale of the user's: on Linux the first non-empty of
    // LC_ALL, LC_COLLATE and LANG, on Windows the user's regional format.
    static LocaleSetting UserLocale();

    // The collator for UserLocale(), or for the root collation when ICU
    // cannot use that locale (a name longer than ICU takes, say): a setting
    // of the environment must not keep the program from working. `unusable`,
    // when given, then receives the setting that was passed over.
    static std::unique_ptr<Collator> ForUserLocale(std::optional<LocaleSetting>* unusable = nullptr);

    // ForUserLocale(), created on first use.
    static const Collator& UserDefault();

private:
    struct Closer {
        void operator()(UCollator* collator) const;
    };
    void ComputeAsciiClasses();
    // ICU's collator, opened on first use: a text of ASCII words in the root
    // collation never needs it.
    const UCollator* Icu() const;

    mutable std::unique_ptr<UCollator, Closer> collator_;
    std::string localeId_;
    std::array<std::uint8_t, 256> asciiClasses_{};
};

}  // namespace lexitally
