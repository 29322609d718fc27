#include <gtest/gtest.h>

#include "Exception.h"
#include "ResultsTable.h"

namespace lexitally {
namespace {

TEST(ResultsTable, StartsWith500EmptyRows)
{
    ResultsTable table;
    EXPECT_EQ(table.RowCount(), 500);
    EXPECT_EQ(table.Cell(2, 499), "");
    EXPECT_EQ(table.RowText(0), "\r\n\r\n\r\n");
}

TEST(ResultsTable, RowTextEndsEveryCellWithCrLf)
{
    ResultsTable table;
    table.SetCell(0, 1, "sun");
    table.SetCell(1, 1, "4");
    EXPECT_EQ(table.RowText(1), "sun\r\n4\r\n\r\n");
}

TEST(ResultsTable, WritingRowTextFillsTheFirstEmptyCells)
{
    struct Case {
        const char* name;
        std::string text;
        ResultsTable::Row cells;
    };
    const Case cases[] = {
        {"three lines", "w\r\n3\r\n1\r\n", {"w", "3", "1"}},
        {"fourth line dropped", "a\r\nb\r\nc\r\nd\r\n", {"a", "b", "c"}},
        {"empty first line", "\r\nx\r\ny", {"x", "y", ""}},
        {"lone cr and lf", "a\rb\nc", {"a", "b", "c"}},
        {"lf cr is two ends", "a\n\rb", {"a", "b", ""}},
        {"no final break", "a\r\nb", {"a", "b", ""}},
        {"empty text", "", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsTable table;
        table.RowAt(1) = {"old", "old", "old"};
        table.SetRowText(1, c.text);
        EXPECT_EQ(table.RowAt(1), c.cells);
    }
}

TEST(ResultsTable, RowCountDropsAndAddsEmptyRows)
{
    ResultsTable table;
    table.SetCell(0, 2, "gone");
    table.SetCell(0, 1, "kept");
    table.SetRowCount(2);
    table.SetRowCount(3);
    EXPECT_EQ(table.Cell(0, 1), "kept");
    EXPECT_EQ(table.Cell(0, 2), "");
}

TEST(ResultsTable, EmptyingKeepsRowCountAndClearsTheHeader)
{
    ResultsTable table;
    table.SetRowCount(4);
    table.RowAt(0) = {"Word", "Frequency", "Rank"};
    table.RowAt(3) = {"x", "1", "3"};
    table.EmptyAll();
    EXPECT_EQ(table.RowCount(), 4);
    for (std::int64_t r = 0; r < 4; ++r)
        EXPECT_EQ(table.RowText(r), "\r\n\r\n\r\n");
}

TEST(ResultsTable, CellsOutsideTheTableFail)
{
    ResultsTable table;
    try {
        table.Cell(3, 7);
        FAIL() << "no failure";
    } catch (const EGridError& e) {
        EXPECT_STREQ(e.what(), "Index Out of range Cell[Col=3 Row=7]");
    }
    EXPECT_THROW(table.SetCell(0, 500, "x"), EGridError);
    EXPECT_THROW(table.RowText(-1), EGridError);
}

}  // namespace
}  // namespace lexitally
