#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include "Collator.h"

namespace lexitally {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(Collator, IgnoresCaseButNotAccents)
{
    const Collator english("en_US");
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"The", "THE", 0},
        {"Caf\xC3\xA9", "CAF\xC3\x89", 0},
        {"caf\xC3\xA9", "cafe", 1},
        {"apple", "Banana", -1},
        {"alpha=1", "alphabet=5", -1},
        {"\xD0\xB4\xD0\xBE\xD0\xBC", "\xD0\x94\xD0\x9E\xD0\x9C", 0},  // дом, ДОМ
        {"", "", 0},
        {"", "a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(english.Compare(c.a, c.b), c.order);
        EXPECT_EQ(Sign(english.SortKey(c.a).compare(english.SortKey(c.b))), c.order);
        EXPECT_EQ(english.Compare(c.b, c.a), -c.order);
    }
}

TEST(Collator, PosixLocalesUseTheRootOrderNotBytes)
{
    for (const char* name : {"C", "C.UTF-8", "POSIX", ""}) {
        const Collator collator(name);
        SCOPED_TRACE(name);
        EXPECT_EQ(collator.LocaleId(), "");
        EXPECT_EQ(collator.Compare("the", "THE"), 0);
        EXPECT_LT(collator.Compare("apple", "Banana"), 0);  // byte order would put B first
    }
    EXPECT_EQ(Collator("en_US.UTF-8@euro").LocaleId(), "en_US");
}

// The root collation's ASCII classes are built in; "root" names the same
// collation to ICU, whose classes are worked out from its sort keys.
TEST(Collator, BuiltInRootAsciiClassesAreIcus)
{
    const Collator builtIn("C.UTF-8");
    const Collator icu("root");
    ASSERT_TRUE(icu.HasAsciiClasses());
    for (unsigned byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(builtIn.AsciiClass(static_cast<unsigned char>(byte)),
                  icu.AsciiClass(static_cast<unsigned char>(byte)));
    }
    // ICU's collator is opened when a text first needs it.
    const std::string word = "\xC3\xA9t\xC3\xA9";  // été
    EXPECT_EQ(builtIn.SortKey(word), icu.SortKey(word));
}

// The locale variables of the environment are where Linux keeps the user's
// locale; Windows keeps it in the user's regional format, which a test cannot
// set for itself.
#ifndef _WIN32
TEST(Collator, UserLocaleFollowsTheEnvironment)
{
    const char* saved = std::getenv("LC_ALL");
    const std::string savedValue = saved ? saved : "";
    setenv("LC_ALL", "sv_SE.UTF-8", 1);
    EXPECT_EQ(Collator::UserLocale().value, "sv_SE.UTF-8");
    // Swedish sorts "ö" after "z"; English sorts it with "o".
    EXPECT_GT(Collator(Collator::UserLocale().value).Compare("\xC3\xB6", "z"), 0);
    EXPECT_LT(Collator("en_US").Compare("\xC3\xB6", "z"), 0);
    if (saved)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
}
#endif

// Lookups hash on sort keys while the list compares directly: the two must
// agree on equality and order for any bytes, ill-formed UTF-8 included.
TEST(Collator, SortKeysAgreeWithComparisonOnRandomTexts)
{
    const Collator english("en_US");
    std::mt19937 random(7);
    const std::vector<std::string> pieces = {"a",    "A",    "b",    "\xC3\xA9",     "\xC3\x89", "e",
                                             "E",    "!",    "1",    "\xD0\xB4",     "\xD0\x94", "\xC3",
                                             "\xFF", "\x01", "=",    "\xE2\x80\x9C", "\xC3\x9F", "ss",
                                             "\xFE", "\x80", "\xE9", "\xED\xA0\x80", "\xE2\x82", "\xEF\xBF\xBD"};
    const auto randomText = [&] {
        std::string text;
        for (int n = static_cast<int>(random() % 5); n >= 0; --n)
            text += pieces[random() % pieces.size()];
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = randomText();
        const std::string b = randomText();
        ASSERT_EQ(Sign(english.SortKey(a).compare(english.SortKey(b))), english.Compare(a, b))
            << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
    }
}

// A text with ill-formed bytes is compared by reading it forward and backward
// in place: contractions ("ch" in Slovak), expansions, combining marks out
// of canonical order and characters beyond U+FFFF make ICU step back over
// what it read, and the order must still be that of the keys.
TEST(Collator, IllFormedTextsCompareAsTheirKeysInEveryLocale)
{
    const std::vector<std::string> pieces = {"c",
                                             "h",
                                             "C",
                                             "H",
                                             "a",
                                             "\xC3\xA4",
                                             "\xC3\xA5",
                                             "o",
                                             "\xCC\x81",
                                             "\xCC\xA3",
                                             "\xCC\x88",
                                             "\xF0\x9F\x98\x80",
                                             "\xF0\x9D\x90\x80",
                                             "\xF0\x9F\x98",
                                             "\xE0\xB8\x81",
                                             "\xE0\xB9\x80",
                                             "\xE3\x81\x8B",
                                             "\xE3\x82\x99",
                                             "\xFF",
                                             "\x80",
                                             "\xC3",
                                             "\xED\xA0\x80",
                                             "\xF4\x90\x80\x80",
                                             "-",
                                             "\xC4\xB1",
                                             "i",
                                             "\xC3\x9F",
                                             "ss"};
    for (const char* locale : {"en_US", "sk_SK", "sv_SE", "tr_TR", "th_TH", "vi_VN", "ja_JP"}) {
        SCOPED_TRACE(locale);
        const Collator collator(locale);
        std::mt19937 random(11);
        const auto randomText = [&] {
            std::string text;
            for (int n = static_cast<int>(random() % 7); n >= 0; --n)
                text += pieces[random() % pieces.size()];
            return text;
        };
        for (int i = 0; i < 5000; ++i) {
            const std::string a = randomText() + "\xFF" + randomText();
            // Often a common beginning, which ICU skips and then backs up into.
            const std::string b =
                random() % 2 == 0 ? a.substr(0, random() % (a.size() + 1)) + randomText() : randomText();
            ASSERT_EQ(Sign(collator.SortKey(a).compare(collator.SortKey(b))), collator.Compare(a, b))
                << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
            ASSERT_EQ(collator.Compare(b, a), -collator.Compare(a, b));
        }
    }
}

// ICU alone reads every ill-formed sequence as U+FFFD, which would make
// different words one.
TEST(Collator, IllFormedBytesCompareByTheirValues)
{
    const Collator english("en_US");
    const Collator swedish("sv_SE");
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"x\x80", "x\xC3", -1},
        {"x\xC3", "x\xE9", -1},
        {"x\xE9", "x\xFE", -1},
        {"x\xFE", "x\xFF", -1},
        {"x\xFF", "X\xFF", 0},                 // the letter's case still does not count
        {"x\xFF", "x\xEF\xBF\xBD", -1},        // a real U+FFFD, which sorts last of all
        {"x\xC3", "x\xC3\xA9", 1},             // after the letters: "xé" is well-formed
        {"\xE2\x82", "\xE2\x83", -1},          // a sequence cut short, byte by byte
        {"\xE2\x82", "\xE2\x82\xAC", 1},       // ... which differs from the whole "€"
        {"\xED\xA0\x80", "\xED\xA0\x81", -1},  // a surrogate's encoding is ill-formed too
        {"a\xFF"
         "b",
         "a\xFF"
         "B",
         0},
        {"caf\xE9", "cafe", 1},
    };
    for (const Collator* collator : {&english, &swedish}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::PrintToString(std::string(c.a)) + " vs " + testing::PrintToString(std::string(c.b)));
            EXPECT_EQ(collator->Compare(c.a, c.b), c.order);
            EXPECT_EQ(collator->Compare(c.b, c.a), -c.order);
            EXPECT_EQ(Sign(collator->SortKey(c.a).compare(collator->SortKey(c.b))), c.order);
        }
    }
}

TEST(Collator, KnowsTheLocalesIcuHasAndNoOthers)
{
    const std::pair<std::string, bool> cases[] = {
        {"de_DE", true},
        {"sv_SE", true},
        {"tr_TR", true},
        {"ja_JP", true},
        {"en", true},
        {"root", true},
        {"C", true},
        {"POSIX", true},
        {"C.UTF-8", true},
        {"", true},
        {"de_DE.UTF-8", true},
        {"de_DE@euro", true},
        {"fy_DE", true},
        {"es_419", true},
        {"en-US", true},
        {"xx_YY", false},
        {"../../etc", false},
        {"de__DE", false},
        {"de_XX", false},
        {".UTF-8", false},
        {"de/DE", false},
        {"de DE", false},
        {std::string(200, 'a'), false},
    };
    for (const auto& [name, known] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Collator::IsKnownLocale(name), known);
        if (known) {
            EXPECT_NO_THROW(Collator collator(name));
        }
    }
}

// Whether a space is in a string of `set`, as ICU lists it.
bool SetHasSpaceInAString(const USet* set)
{
    for (int32_t i = 0; i < uset_getItemCount(set); ++i) {
        UChar32 start = 0, end = 0;
        UErrorCode status = U_ZERO_ERROR;
        std::u16string string(static_cast<std::size_t>(uset_getItem(set, i, &start, &end, nullptr, 0, &status)), u'\0');
        status = U_ZERO_ERROR;
        uset_getItem(set, i, &start, &end, string.data(), static_cast<int32_t>(string.size()), &status);
        if (string.find(u' ') != std::u16string::npos)
            return true;
    }
    return false;
}

// Whether a collation compares texts joined by spaces word by word, from
// ICU's list of all its contractions and context rules.
bool SpaceSeparatesWordsByAllContractions(const UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
    const UChar space = u' ';
    UCollationElements* elements = ucol_openElements(collator, &space, 1, &status);
    const int32_t element = ucol_next(elements, &status);
    ucol_closeElements(elements);
    if (ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status) != UCOL_NON_IGNORABLE ||
        element == UCOL_NULLORDER || ucol_primaryOrder(element) == 0)
        return false;
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
    const bool found = SetHasSpaceInAString(contractions);
    uset_close(contractions);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return !found;
}

TEST(Collator, TellsWhetherASpaceSeparatesWordsInEveryLocale)
{
    // The answer is read from the tailoring alone, which holds while the
    // root collation has no contraction or context rule with a space ...
    for (int32_t i = 0; i < ucol_countAvailable(); ++i) {
        const std::string locale = ucol_getAvailable(i);
        SCOPED_TRACE(locale);
        UErrorCode status = U_ZERO_ERROR;
        UCollator* icu = ucol_open(locale.c_str(), &status);
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        ucol_setStrength(icu, UCOL_SECONDARY);
        EXPECT_EQ(Collator(locale).SpaceSeparatesWords(), SpaceSeparatesWordsByAllContractions(icu));
        ucol_close(icu);
    }
    // ... and a tailoring's own contractions and contexts are in its set.
    for (const std::u16string rules : {u"&z < 'a b'", u"&z < ' '|x", u"&z < x|' '"}) {
        SCOPED_TRACE(std::string(rules.begin(), rules.end()));
        UErrorCode status = U_ZERO_ERROR;
        UCollator* tailored = ucol_openRules(rules.data(), static_cast<int32_t>(rules.size()), UCOL_DEFAULT,
                                             UCOL_DEFAULT, nullptr, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        EXPECT_FALSE(SpaceSeparatesWordsByAllContractions(tailored));
        USet* set = ucol_getTailoredSet(tailored, &status);
        EXPECT_TRUE(SetHasSpaceInAString(set));
        uset_close(set);
        ucol_close(tailored);
    }
}

#ifndef _WIN32
// Sets environment variables for the life of the object, then restores them.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values)
    {
        for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        for (const auto& [name, value] : values)
            setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Collator, UnusableUserLocaleFallsBackToTheRootCollation)
{
    const std::string tooLong(200, 'a');
    struct Case {
        std::vector<std::pair<std::string, std::string>> environment;
        const char* unusable;  // the variable passed over, if any
        bool swedish;          // else the root collation
    };
    const Case cases[] = {
        {{{"LANG", tooLong}}, "LANG", false},
        {{{"LC_ALL", tooLong}, {"LANG", "sv_SE.UTF-8"}}, "LC_ALL", false},
        {{{"LC_ALL", ""}, {"LC_COLLATE", "sv_SE" + tooLong}}, "LC_COLLATE", false},
        {{{"LANG", "sv_SE.UTF-8"}}, nullptr, true},
        {{{"LC_COLLATE", "sv_SE"}, {"LANG", tooLong}}, nullptr, true},
        {{}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unusable ? c.unusable : "usable");
        const ScopedEnvironment environment(c.environment);
        std::optional<Collator::LocaleSetting> unusable;
        const std::unique_ptr<Collator> collator = Collator::ForUserLocale(&unusable);
        ASSERT_NE(collator, nullptr);
        EXPECT_EQ(unusable.has_value(), c.unusable != nullptr);
        if (unusable && c.unusable) {
            EXPECT_EQ(unusable->source, c.unusable);
            EXPECT_EQ(unusable->value, Collator::UserLocale().value);
        }
        // Swedish sorts "ö" after "z", the root collation with "o".
        EXPECT_EQ(collator->Compare("\xC3\xB6", "z") > 0, c.swedish);
        EXPECT_EQ(collator->Compare("the", "THE"), 0);
    }
}
#endif

}  // namespace
}  // namespace lexitally
