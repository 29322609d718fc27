// A long text counted in two parts at once, its last part on another thread,
// against the same run counted in one part, while handlers act at a message
// call before the parts meet: the same table, caption and progress.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <thread>

#include "CaseNames.h"
#include "FakeWindow.h"
#include "RankingRun.h"

namespace lexitally {
namespace {

using fakes::FakeWindow;

const Collator& English()
{
    static const Collator collator("en_US");
    return collator;
}

// Case variants, accents and Cyrillic, so that the parts share spellings and
// words and the latest spelling of a word can come from either part.
std::string RandomText(std::uint32_t seed, int words)
{
    const std::vector<std::string> letters = {"a", "A", "b", "B", "e", "\xC3\xA9", "\xC3\x89", "\xD0\xB0",
                                              "\xD0\x90", "o", "s", "!"};
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < words; ++i) {
        const int length = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < length; ++k)
            text += letters[random() % letters.size()];
        text += i % 13 == 0 ? "\r\n" : i % 5 == 0 ? ", " : " ";
    }
    return text;
}

// What a handler does at message call `call`.
using Action = std::function<void(FakeWindow&, RankingRun&, int call)>;

constexpr int ActAt = 10;  // well before the parts meet: events every 1024 words

struct Case {
    const char* name;
    Action action;
    bool twoParts;  // whether the counts of the last part can be taken
};

const Case Cases[] = {
    {"nothing happens", [](FakeWindow&, RankingRun&, int) {}, true},
    {"the text moves to another buffer at every call",
     [](FakeWindow& w, RankingRun&, int) { w.text = std::string(w.text); }, true},
    {"an edit", [](FakeWindow& w, RankingRun&, int call) {
         if (call == ActAt)
             w.SetText(RandomText(7, 90000));
     }, false},
    {"Cancel", [](FakeWindow&, RankingRun& run, int call) { if (call == ActAt) run.RequestCancel(); }, false},
    {"termination", [](FakeWindow& w, RankingRun&, int call) { w.stopRequested = w.stopRequested || call == ActAt; }, false},
    {"Clear text", [](FakeWindow& w, RankingRun&, int call) {
         if (call == ActAt)
             w.SetText("");
     }, false},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

struct Result {
    std::vector<std::string> rows;
    std::string caption;
    std::int64_t progress;
    bool twoParts;
};

Result Rank(const Action& action, std::size_t splitFrom)
{
    FakeWindow window;
    window.text = RandomText(1, 150000);
    RankingRun run(window, English());
    window.onEvents = [&](int call) { action(window, run, call); };
    // Events at every clock check, every 1024 words: the same calls in
    // both runs until the parts meet.
    run.SetEventInterval(std::chrono::nanoseconds(1));
    run.SetSplitFrom(splitFrom);
    run.Run();
    return {window.Rows(), window.caption, window.progressPosition, run.CountedInTwoParts()};
}

class TwoPartCounting : public ::testing::TestWithParam<Case> {};

TEST_P(TwoPartCounting, GivesWhatOnePartGives)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: texts are counted in one part";
    const Case& c = GetParam();
    const Result one = Rank(c.action, SIZE_MAX);
    const Result two = Rank(c.action, 0);
    ASSERT_FALSE(one.twoParts);
    EXPECT_EQ(two.twoParts, c.twoParts);
    EXPECT_GT(one.rows.size(), 100u);
    EXPECT_EQ(two.rows, one.rows);
    EXPECT_EQ(two.caption, one.caption);
    EXPECT_EQ(two.progress, one.progress);
}

INSTANTIATE_TEST_SUITE_P(Handlers, TwoPartCounting, ::testing::ValuesIn(Cases), testnames::ByCaseName());

}  // namespace
}  // namespace lexitally
