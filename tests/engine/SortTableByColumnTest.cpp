/*
 * Checks the sort of table rows by an integer column in two ways: against small tables with the
 * expected rows written out, and against a slow reference sort on a larger generated table. Rows
 * go in and out through the checks helpers, with the header in row 0. Bad keys must end in
 * NumberFormatError and leave the rows alone. The number parser and the sort of number-prefixed
 * items have tests of their own.
 */
#include <gtest/gtest.h>

#include <random>

#include "ReferenceErrors.h"
#include "SlowRowSort.h"
#include "SortTableByColumn.h"
#include "TableRows.h"

namespace lexitally {
namespace {

// Makes room for one row more than dataRows holds, since the header comes first.
ResultsTable TableOf(const std::vector<checks::Row>& dataRows)
{
    ResultsTable table;
    table.SetRowCount(static_cast<std::int64_t>(dataRows.size()) + 1);
    checks::SetRowOf(table, 0, {"Word", "Frequency", "Rank"});
    for (std::size_t i = 0; i < dataRows.size(); ++i)
        checks::SetRowOf(table, static_cast<std::int64_t>(i) + 1, dataRows[i]);
    return table;
}

// Reads from row 1 on; a table with nothing but a header gives an empty list.
std::vector<checks::Row> DataRows(const ResultsTable& table)
{
    std::vector<checks::Row> rows;
    for (std::int64_t r = 1; r < table.RowCount(); ++r)
        rows.push_back(checks::RowOf(table, r));
    return rows;
}

TEST(SortTableByColumn, OrdersRowsByIntegerStablyAndKeepsTheHeader)
{
    struct Case {
        const char* name;
        int column;
        std::vector<checks::Row> rows;
        // The data rows expected after the sort, without the header.
        std::vector<checks::Row> sorted;
    };
    // As texts, 10 would come before 9; the fourth case rules that out. In the fifth, the row "",
    // 2, x closes up to 2, x, "" only after its key 2 has been used.
    const Case cases[] = {
        {"one row", 1, {{"a", "x", ""}}, {{"a", "x", ""}}},
        {"equal keys keep order",
         1,
         {{"first", "5", ""}, {"two", "2", ""}, {"second", "5", ""}},
         {{"two", "2", ""}, {"first", "5", ""}, {"second", "5", ""}}},
        {"falling keys reverse",
         2,
         {{"a", "1", "3"}, {"b", "1", "2"}, {"c", "1", "1"}},
         {{"c", "1", "1"}, {"b", "1", "2"}, {"a", "1", "3"}}},
        {"integers not texts",
         1,
         {{"ten", "10", ""}, {"nine", "9", ""}, {"zero", "0", ""}, {"minus", "-1", ""}},
         {{"minus", "-1", ""}, {"zero", "0", ""}, {"nine", "9", ""}, {"ten", "10", ""}}},
        {"empty cell before a filled one closes up",
         1,
         {{"", "2", "x"}, {"b", "1", ""}},
         {{"b", "1", ""}, {"2", "x", ""}}},
        {"key cell with an at sign", 1, {{"w", "7@z", ""}, {"v", "3", ""}}, {{"v", "3", ""}, {"z@w", "7@z", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsTable table = TableOf(c.rows);
        SortTableByColumn(table, c.column);
        EXPECT_EQ(DataRows(table), c.sorted);
        EXPECT_EQ(checks::RowOf(table, 0), (checks::Row{"Word", "Frequency", "Rank"}));
    }
}

TEST(SortTableByColumn, InvalidIntegerFailsAndLeavesTheTableUnchanged)
{
    // Two keys are bad, "" and x, so the message also shows which of them was reported.
    const std::vector<checks::Row> rows = {{"a", "3", ""}, {"b", "2", ""}, {"c", "", ""}, {"d", "x", ""}};
    ResultsTable table = TableOf(rows);
    try {
        SortTableByColumn(table, 1);
        FAIL() << "no failure";
    } catch (const NumberFormatError& e) {
        EXPECT_STREQ(e.what(), "\"\" is an invalid integer");  // the first bad key in row order
    }
    EXPECT_EQ(DataRows(table), rows);

    ResultsTable emptyKeys;  // 499 empty data rows, as after "Clear rank"
    EXPECT_THROW(SortTableByColumn(emptyKeys, 2), NumberFormatError);
}

// Rows that have to be rebuilt from their text (keys with "@", cells with
// line breaks, empty cells before filled ones) next to rows that only move,
// with cells long enough that the rebuilt rows' old text must be reclaimed
// during the sort: the outcome must be the step-by-step sort's.
TEST(SortTableByColumn, LongAndRebuiltRowsComeOutAsTheSlowSortLeavesThem)
{
    // With a fixed seed, the same build gets the same rows on every run, so a failure can be
    // repeated.
    std::mt19937 random(5);
    // Half of the cells are short, with 1 to 12 letters; empty, two-line and long cells (300 to
    // 3299 letters) take a sixth each. The return type is spelled out because the branches return
    // both literals and strings.
    const auto cell = [&random]() -> std::string {
        switch (random() % 6) {
        case 0:
            return "";
        case 1:
            return "two\r\nlines";
        case 2:
            return std::string(300 + random() % 3000, static_cast<char>('a' + random() % 26));
        default:
            return std::string(1 + random() % 12, static_cast<char>('A' + random() % 26));
        }
    };
    ResultsTable fast;
    fast.SetRowCount(150);
    checks::SetRowOf(fast, 0, {"Word", "Frequency", "Rank"});
    for (std::int64_t r = 1; r < fast.RowCount(); ++r) {
        // Keys run from -20 to 19. The cast comes before the subtraction because the generator's
        // numbers are unsigned and would wrap below zero. With 149 data rows and 40 possible keys
        // there are sure to be equal ones, so stability is tested too.
        std::string key = std::to_string(static_cast<int>(random() % 40) - 20);
        if (random() % 4 == 0)
            key += "@" + cell();
        checks::SetRowOf(fast, r, {cell(), key, cell()});
    }
    // Copied before either sort runs, so that both start from the same rows.
    ResultsTable slow = fast;
    SortTableByColumn(fast, 1);
    reference::SlowSortTableByColumn(slow, 1);
    // Row 0 is compared as well, and the first row that differs ends the test.
    for (std::int64_t r = 0; r < slow.RowCount(); ++r)
        ASSERT_EQ(checks::RowOf(fast, r), checks::RowOf(slow, r)) << "row " << r;
}

TEST(SortTableByColumn, ParsesSignedDecimalIntegersOnly)
{
    EXPECT_EQ(ParseCount("42"), 42);
    EXPECT_EQ(ParseCount("-7"), -7);
    EXPECT_EQ(ParseCount("+7"), 7);
    EXPECT_EQ(ParseCount("9223372036854775807"), INT64_MAX);
    // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining texts are still tried.
    for (const char* bad : {"", " 1", "1 ", "0x10", "1.5", "-", "9223372036854775808", "abc"}) {
        try {
            ParseCount(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const NumberFormatError& e) {
            EXPECT_EQ(e.what(), "\"" + std::string(bad) + "\" is an invalid integer");
        }
    }
}

TEST(SortByNumericPrefix, OrdersItemsByTheirNumberStably)
{
    StringList list(Collator::UserDefault());
    // The two items numbered 5 must keep the order in which they are appended here.
    for (const char* item : {"5@first", "2@two", "5@second", "-1@minus"})
        list.Append(item);
    SortByNumericPrefix(list);
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < list.ItemCount(); ++i)
        items.push_back(list.ItemAt(i));
    EXPECT_EQ(items, (std::vector<std::string>{"-1@minus", "2@two", "5@first", "5@second"}));

    list.Append("no key");
    EXPECT_THROW(SortByNumericPrefix(list), NumberFormatError);
}

}  // namespace
}  // namespace lexitally
