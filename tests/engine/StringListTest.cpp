/*
 * Checks a list of name=value items. An item is looked up by the part before its first equals
 * sign, under a collator that ignores case; new items go to the end, and sorted mode orders items
 * as whole texts. The tests share one collator but build their lists afresh and read them back by
 * index. Missing names, indexes out of bounds and replacing in sorted mode are covered as well.
 */
#include <gtest/gtest.h>

#include "ReferenceErrors.h"
#include "StringList.h"

namespace lexitally {
namespace {

const Collator& English()
{
    static const Collator collator("en_US");
    return collator;
}

std::vector<std::string> Items(const StringList& list)
{
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < list.ItemCount(); ++i)
        items.push_back(list.ItemAt(i));
    return items;
}

// Recording one occurrence as the ranking run does it.
void Record(StringList& list, const std::string& word)
{
    // An empty value stands for a word not yet recorded: the first "cat" appends "cat=1", the next
    // reads "1" and stores "2". An empty word is dropped.
    const std::string value = list.ValueOf(word);
    if (!value.empty())
        list.SetValueOf(word, std::to_string(std::stoi(value) + 1));
    else if (!word.empty())
        list.Append(word + "=1");
}

TEST(StringList, NewListIsEmptyAndFindsNothing)
{
    StringList list(English());
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_EQ(list.ValueOf("the"), "");
    EXPECT_EQ(list.FindName("the"), -1);
}

TEST(StringList, RecordingKeepsFirstPlaceAndLatestSpelling)
{
    StringList list(English());
    for (const char* word : {"the", "cat", "The"})
        Record(list, word);
    // Setting a value finds the item ignoring case and rewrites its name too, so "The" turns
    // "the=1" into "The=2" at index 0.
    EXPECT_EQ(Items(list), (std::vector<std::string>{"The=2", "cat=1"}));
    for (int i = 0; i < 10; ++i)
        Record(list, "dog");
    EXPECT_EQ(list.ItemAt(2), "dog=10");
}

TEST(StringList, NameValueSplitsAtFirstEquals)
{
    StringList list(English());
    list.Append("abc");
    list.Append("=5");
    list.Append("a=b=c");
    EXPECT_EQ(list.NameAt(0), "");
    EXPECT_EQ(list.ValueAt(0), "abc");
    EXPECT_EQ(list.NameAt(1), "");
    EXPECT_EQ(list.ValueAt(1), "5");
    EXPECT_EQ(list.NameAt(2), "a");
    EXPECT_EQ(list.ValueAt(2), "b=c");
    // An item without an equals sign is all value, so its text is no name to find. An empty name
    // finds nothing, though two items have one.
    EXPECT_EQ(list.FindName("abc"), -1);
    EXPECT_EQ(list.FindName(""), -1);
    EXPECT_EQ(list.FindName("A"), 2);
}

TEST(StringList, SetValueOfWithEmptyValueKeepsTheItem)
{
    StringList list(English());
    // Setting a name that is absent appends it, even with an empty value.
    list.SetValueOf("x", "");
    EXPECT_EQ(Items(list), std::vector<std::string>{"x="});
    EXPECT_EQ(list.ValueOf("x"), "");
    list.SetValueOf("X", "7");
    EXPECT_EQ(Items(list), std::vector<std::string>{"X=7"});
}

TEST(StringList, SortsWholeItemsIgnoringCase)
{
    struct Case {
        std::vector<std::string> items;
        std::vector<std::string> sorted;
    };
    const Case cases[] = {
        {{"apple=1", "Banana=2"}, {"apple=1", "Banana=2"}},
        {{"beta=2", "Alpha=1", "alphabet=5"}, {"Alpha=1", "alphabet=5", "beta=2"}},
        {{"b=1"}, {"b=1"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        StringList list(English());
        for (const std::string& item : c.items)
            list.Append(item);
        list.SetSortedMode(true);
        EXPECT_EQ(Items(list), c.sorted);
        EXPECT_TRUE(list.SortedMode());
        list.SetSortedMode(false);
        EXPECT_EQ(Items(list), c.sorted);
    }
}

TEST(StringList, SortingTwiceSortsOnceAndOffKeepsOrder)
{
    StringList list(English());
    list.Append("b=1");
    list.Append("a=1");
    list.SetSortedMode(true);
    list.SetSortedMode(false);
    list.ReplaceItemAt(0, "z=1");  // allowed again once sorted mode is off
    list.SetSortedMode(true);
    // After the replacement the list was z=1, b=1; only a second sort gives this order.
    EXPECT_EQ(Items(list), (std::vector<std::string>{"b=1", "z=1"}));
}

TEST(StringList, MisuseFailsWithListErrors)
{
    StringList list(English());
    list.Append("a=1");
    // Another kind of exception escapes and fails the test; no exception gives a text that matches
    // no expected message.
    const auto message = [](auto action) {
        try {
            action();
        } catch (const StringListError& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message([&] { list.ItemAt(list.ItemCount()); }), "List index (1) out of bounds");
    EXPECT_EQ(message([&] { list.NameAt(-1); }), "List index (-1) out of bounds");
    EXPECT_EQ(message([&] { list.ReplaceItemAt(5, "x"); }), "List index (5) out of bounds");
    list.SetSortedMode(true);
    EXPECT_EQ(message([&] { list.ReplaceItemAt(0, "x"); }), "Operation not allowed on sorted list");
    // Sorted mode, still on here, does not forbid emptying the list.
    list.RemoveAll();
    EXPECT_EQ(list.ItemCount(), 0);
}

}  // namespace
}  // namespace lexitally
