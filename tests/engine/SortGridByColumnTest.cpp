/*
 * Checks the sort of a table's data rows by an integer column, on small tables written out by
 * hand. The main test builds a table under a fixed header, sorts it in place and compares the data
 * rows and the header with what is expected. Bad keys must end in EConvertError with the rows as
 * they were. The integer parser and the sort of number-prefixed list items are also tested on
 * their own.
 */
#include <gtest/gtest.h>

#include "Exception.h"
#include "SortGridByColumn.h"

namespace lexitally {
namespace {

// The header takes row 0, so data row i goes to table row i + 1.
ResultsTable TableOf(const std::vector<ResultsTable::Row>& dataRows)
{
    ResultsTable table;
    table.SetRowCount(static_cast<std::int64_t>(dataRows.size()) + 1);
    table.RowAt(0) = {"Word", "Frequency", "Rank"};
    for (std::size_t i = 0; i < dataRows.size(); ++i)
        table.RowAt(static_cast<std::int64_t>(i) + 1) = dataRows[i];
    return table;
}

// Starts at begin() + 1 to leave out the header, so the table must have at least one row.
std::vector<ResultsTable::Row> DataRows(ResultsTable& table)
{
    return {table.Rows().begin() + 1, table.Rows().end()};
}

TEST(SortGridByColumn, OrdersRowsByIntegerStablyAndKeepsTheHeader)
{
    struct Case {
        const char* name;
        // Counted from zero: 1 sorts by Frequency, 2 by Rank.
        int column;
        std::vector<ResultsTable::Row> rows;
        std::vector<ResultsTable::Row> sorted;
    };
    // The last two cases change cells as well as order. An empty first cell is lost, so the row
    // "", 2, x is sorted by its 2 but comes back as 2, x, "". A key of 7@z counts as 7, and what
    // follows its at sign moves in front of the first cell, which turns w into z@w.
    const Case cases[] = {
        {"one row", 1, {{"a", "x", ""}}, {{"a", "x", ""}}},
        {"equal keys keep order", 1,
         {{"first", "5", ""}, {"two", "2", ""}, {"second", "5", ""}},
         {{"two", "2", ""}, {"first", "5", ""}, {"second", "5", ""}}},
        {"falling keys reverse", 2,
         {{"a", "1", "3"}, {"b", "1", "2"}, {"c", "1", "1"}},
         {{"c", "1", "1"}, {"b", "1", "2"}, {"a", "1", "3"}}},
        {"integers not texts", 1,
         {{"ten", "10", ""}, {"nine", "9", ""}, {"zero", "0", ""}, {"minus", "-1", ""}},
         {{"minus", "-1", ""}, {"zero", "0", ""}, {"nine", "9", ""}, {"ten", "10", ""}}},
        {"empty cell before a filled one closes up", 1,
         {{"", "2", "x"}, {"b", "1", ""}},
         {{"b", "1", ""}, {"2", "x", ""}}},
        {"key cell with an at sign", 1,
         {{"w", "7@z", ""}, {"v", "3", ""}},
         {{"v", "3", ""}, {"z@w", "7@z", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsTable table = TableOf(c.rows);
        SortGridByColumn(table, c.column);
        EXPECT_EQ(DataRows(table), c.sorted);
        EXPECT_EQ(table.RowAt(0), (ResultsTable::Row{"Word", "Frequency", "Rank"}));
    }
}

TEST(SortGridByColumn, InvalidIntegerFailsAndLeavesTheTableUnchanged)
{
    // The valid keys 3 and 2 stand in falling order, so rows moved before the bad key was met
    // would show up in the comparison below.
    const std::vector<ResultsTable::Row> rows = {{"a", "3", ""}, {"b", "2", ""}, {"c", "", ""}, {"d", "x", ""}};
    ResultsTable table = TableOf(rows);
    try {
        SortGridByColumn(table, 1);
        FAIL() << "no failure";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "\"\" is an invalid integer");  // the first bad key in row order
    }
    EXPECT_EQ(DataRows(table), rows);

    ResultsTable emptyKeys;  // 499 empty data rows, as after "Clear rank"
    EXPECT_THROW(SortGridByColumn(emptyKeys, 2), EConvertError);
}

TEST(SortGridByColumn, ParsesSignedDecimalIntegersOnly)
{
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt("-7"), -7);
    EXPECT_EQ(StrToInt("+7"), 7);
    EXPECT_EQ(StrToInt("9223372036854775807"), INT64_MAX);
    // 9223372036854775808 is one more than INT64_MAX and must be refused, not wrapped or cut to
    // the limit.
    for (const char* bad : {"", " 1", "1 ", "0x10", "1.5", "-", "9223372036854775808", "abc"}) {
        try {
            StrToInt(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), "\"" + std::string(bad) + "\" is an invalid integer");
        }
    }
}

TEST(SortByNumericPrefix, OrdersItemsByTheirNumberStably)
{
    TStringList list(Collator::UserDefault());
    for (const char* item : {"5@first", "2@two", "5@second", "-1@minus"})
        list.Append(item);
    SortByNumericPrefix(list);
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < list.ItemCount(); ++i)
        items.push_back(list.ItemAt(i));
    EXPECT_EQ(items, (std::vector<std::string>{"-1@minus", "2@two", "5@first", "5@second"}));

    // There is no number to sort this item by, so the call must throw.
    list.Append("no key");
    EXPECT_THROW(SortByNumericPrefix(list), EConvertError);
}

}  // namespace
}  // namespace lexitally
