#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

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

TEST(Collator, UserLocaleFollowsTheEnvironment)
{
    const char* saved = std::getenv("LC_ALL");
    const std::string savedValue = saved ? saved : "";
    setenv("LC_ALL", "sv_SE.UTF-8", 1);
    EXPECT_EQ(Collator::UserLocaleName(), "sv_SE.UTF-8");
    // Swedish sorts "ö" after "z"; English sorts it with "o".
    EXPECT_GT(Collator(Collator::UserLocaleName()).Compare("\xC3\xB6", "z"), 0);
    EXPECT_LT(Collator("en_US").Compare("\xC3\xB6", "z"), 0);
    if (saved)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// Lookups hash on sort keys while the list compares directly: the two must
// agree on equality and order for any bytes, ill-formed UTF-8 included.
TEST(Collator, SortKeysAgreeWithComparisonOnRandomTexts)
{
    const Collator english("en_US");
    std::mt19937 random(7);
    const std::vector<std::string> pieces = {"a", "A", "b", "\xC3\xA9", "\xC3\x89", "e", "E", "!", "1",
                                             "\xD0\xB4", "\xD0\x94", "\xC3", "\xFF", "\x01", "=",
                                             "\xE2\x80\x9C", "\xC3\x9F", "ss"};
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

}  // namespace
}  // namespace lexitally
