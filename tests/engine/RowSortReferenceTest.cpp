/*
 * Checks the slow reference sort at three levels: parsing one count, ordering "number@text" items
 * by that number, and sorting a whole table by a column. The table tests put a header in row 0,
 * sort in place and read the rows back from row 1, so they can check the header apart from the
 * data. A key that is no integer must raise NumberFormatError at each level, and for the table the
 * rows must then be as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReferenceErrors.h"
#include "SlowRowSort.h"
#include "TableRows.h"

// The numeric row sort as the reference that the ranking run is checked
// against does it: its steps must give what a user of the table expects.
namespace lexitally {
namespace {

using reference::SlowParseCount;
using reference::SlowSortByNumericPrefix;
using reference::SlowSortTableByColumn;

ResultsTable TableOf(const std::vector<checks::Row>& dataRows)
{
    ResultsTable table;
    table.SetRowCount(static_cast<std::int64_t>(dataRows.size()) + 1);
    checks::SetRowOf(table, 0, {"Word", "Frequency", "Rank"});
    for (std::size_t i = 0; i < dataRows.size(); ++i)
        checks::SetRowOf(table, static_cast<std::int64_t>(i) + 1, dataRows[i]);
    return table;
}

// Starts at row 1 to leave the header out. A table with just a header gives an empty list.
std::vector<checks::Row> DataRows(const ResultsTable& table)
{
    std::vector<checks::Row> rows;
    for (std::int64_t r = 1; r < table.RowCount(); ++r)
        rows.push_back(checks::RowOf(table, r));
    return rows;
}

TEST(RowSortReference, OrdersRowsByIntegerStablyAndKeepsTheHeader)
{
    struct Case {
        const char* name;
        int column;
        std::vector<checks::Row> rows;
        std::vector<checks::Row> sorted;
    };
    // The last two cases pin side effects of the sort on the cells. An empty first cell vanishes
    // and the cells after it move left, though the row is still placed by its key 2. In the key
    // "7@z" the number is 7, and the text after the at sign turns up in front of the word, so "w"
    // becomes "z@w".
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
        SlowSortTableByColumn(table, c.column);
        EXPECT_EQ(DataRows(table), c.sorted);
        EXPECT_EQ(checks::RowOf(table, 0), (checks::Row{"Word", "Frequency", "Rank"}));
    }
}

TEST(RowSortReference, InvalidIntegerFailsAndLeavesTheTableUnchanged)
{
    // Rows c and d both have bad keys, and the message must name the empty one of row c. The valid
    // keys 3 and 2 are out of order, so a sort that had begun moving rows would show in the final
    // comparison.
    const std::vector<checks::Row> rows = {{"a", "3", ""}, {"b", "2", ""}, {"c", "", ""}, {"d", "x", ""}};
    ResultsTable table = TableOf(rows);
    try {
        SlowSortTableByColumn(table, 1);
        FAIL() << "no failure";
    } catch (const NumberFormatError& e) {
        EXPECT_STREQ(e.what(), "\"\" is an invalid integer");  // the first bad key in row order
    }
    EXPECT_EQ(DataRows(table), rows);

    ResultsTable emptyKeys;  // 499 empty data rows, as after "Clear rank"
    EXPECT_THROW(SlowSortTableByColumn(emptyKeys, 2), NumberFormatError);
}

TEST(RowSortReference, ParsesSignedDecimalIntegersOnly)
{
    EXPECT_EQ(SlowParseCount("42"), 42);
    EXPECT_EQ(SlowParseCount("-7"), -7);
    EXPECT_EQ(SlowParseCount("+7"), 7);
    EXPECT_EQ(SlowParseCount("9223372036854775807"), INT64_MAX);
    // The long number is INT64_MAX + 1, one more than the largest value accepted above. Spaces on
    // either side, a hexadecimal prefix, a fraction and a lone sign must fail as well.
    for (const char* bad : {"", " 1", "1 ", "0x10", "1.5", "-", "9223372036854775808", "abc"}) {
        try {
            SlowParseCount(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const NumberFormatError& e) {
            EXPECT_EQ(e.what(), "\"" + std::string(bad) + "\" is an invalid integer");
        }
    }
}

TEST(RowSortReference, OrdersItemsByTheirNumberStably)
{
    std::vector<std::string> items = {"5@first", "2@two", "5@second", "-1@minus"};
    SlowSortByNumericPrefix(items);
    EXPECT_EQ(items, (std::vector<std::string>{"-1@minus", "2@two", "5@first", "5@second"}));

    // One item without a number fails the whole sort, even though the other four are already in
    // order.
    items.push_back("no key");
    EXPECT_THROW(SlowSortByNumericPrefix(items), NumberFormatError);
}

}  // namespace
}  // namespace lexitally
