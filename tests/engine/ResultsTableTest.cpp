/*
 * The tests check ResultsTable, a table of text cells in three columns, through single cells,
 * whole rows, row text and appended ranked rows. Small cases fix the rules for line ends, row
 * counts and bad indexes. Longer ones overwrite cells many times against a plain model or known
 * texts and bound the memory held; for this each step on the table runs inside HeapTally::Count,
 * while texts and model are made outside it. Others copy the table's own cells into it, where
 * growth can move the source during the write.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Exception.h"
#include "HeapTally.h"
#include "ResultsTable.h"
#include "RowText.h"
#include "TableRows.h"

namespace lexitally {
namespace {

// Cell takes the column first and then the row, so (2, 499) is the last cell. An empty row still
// gives three line ends, one for each cell.
TEST(ResultsTable, StartsWith500EmptyRows)
{
    ResultsTable table;
    EXPECT_EQ(table.RowCount(), 500);
    EXPECT_EQ(table.Cell(2, 499), "");
    EXPECT_EQ(RowText(table, 0), "\r\n\r\n\r\n");
}

TEST(ResultsTable, RowTextEndsEveryCellWithCrLf)
{
    ResultsTable table;
    checks::SetCellOf(table, 0, 1, "sun");
    checks::SetCellOf(table, 1, 1, "4");
    EXPECT_EQ(RowText(table, 1), "sun\r\n4\r\n\r\n");
}

// Lines go to the cells from left to right and empty lines take no cell. So "a\n\rb" holds an
// empty line between its two ends, yet "b" lands in the second cell.
TEST(ResultsTable, WritingRowTextFillsTheFirstEmptyCells)
{
    struct Case {
        const char* name;
        std::string text;
        checks::Row cells;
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
        // The old text shows whether cells that get no line are cleared; "empty text" must leave
        // all three empty.
        checks::SetRowOf(table, 1, {"old", "old", "old"});
        SetRowText(table, 1, c.text);
        EXPECT_EQ(checks::RowOf(table, 1), c.cells);
    }
}

// Row 2 is dropped with its text, and the row added afterwards in its place must be a new empty
// one.
TEST(ResultsTable, RowCountDropsAndAddsEmptyRows)
{
    ResultsTable table;
    checks::SetCellOf(table, 0, 2, "gone");
    checks::SetCellOf(table, 0, 1, "kept");
    table.SetRowCount(2);
    table.SetRowCount(3);
    EXPECT_EQ(table.Cell(0, 1), "kept");
    EXPECT_EQ(table.Cell(0, 2), "");
}

// Row 0 gets no special treatment, so whoever empties the table has to write the header again.
TEST(ResultsTable, EmptyingKeepsRowCountAndClearsTheHeader)
{
    ResultsTable table;
    table.SetRowCount(4);
    checks::SetRowOf(table, 0, {"Word", "Frequency", "Rank"});
    checks::SetRowOf(table, 3, {"x", "1", "3"});
    table.EmptyAll();
    EXPECT_EQ(table.RowCount(), 4);
    for (std::int64_t r = 0; r < 4; ++r)
        EXPECT_EQ(RowText(table, r), "\r\n\r\n\r\n");
}

// Text of `length` bytes that differs with `seed`, so a cell read from the
// wrong place shows.
std::string Filler(std::size_t length, std::uint32_t seed)
{
    std::string text(length, ' ');
    // Seed 0 begins a, n, a, n; the i / 26 term moves each block of 26 bytes on by one letter, so
    // byte 26 is "b" and byte 27 is "o". Only the letters a to z occur, so the text never holds a
    // line break. Small seeds that are 26 apart give the same text.
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + (seed * 7 + i * 13 + i / 26) % 26);
    return text;
}

// Counts the text alone, without line ends or anything the table stores beside it.
std::size_t CellBytes(const std::vector<checks::Row>& model)
{
    std::size_t bytes = 0;
    for (const checks::Row& row : model)
        for (const std::string& cell : row)
            bytes += cell.size();
    return bytes;
}

// A failed ASSERT leaves only this helper, not the test that called it. The row counts are
// compared first so that the loop can't index past the model.
void ExpectRows(const ResultsTable& table, const std::vector<checks::Row>& model)
{
    ASSERT_EQ(table.RowCount(), static_cast<std::int64_t>(model.size()));
    for (std::int64_t r = 0; r < table.RowCount(); ++r)
        ASSERT_EQ(checks::RowOf(table, r), model[static_cast<std::size_t>(r)]) << "row " << r;
}

// Many rows overwritten again and again, in every way a row can change, with
// cells empty, short, and long enough to need more than one byte for their
// length: every cell must read back as last written, and the text written
// over must not pile up.
TEST(ResultsTable, CellsSurviveOverwritesAndReclaiming)
{
    std::mt19937 random(11);
    // n must not be zero. The model never becomes empty, as it starts with 500 rows and is later
    // resized to at least 100.
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const auto text = [&]() -> std::string {
        // Of eight draws on average two are empty, one has 200 to 2,199 bytes and four have 1 to
        // 30. The remaining one is "x", or one time in twenty a text of 20,000 to 39,999 bytes.
        switch (pick(8)) {
        case 0:
        case 1:
            return "";
        case 2:
            return Filler(200 + pick(2000), static_cast<std::uint32_t>(random()));
        case 3:
            return pick(20) == 0 ? Filler(20000 + pick(20000), static_cast<std::uint32_t>(random())) : "x";
        default:
            return Filler(1 + pick(30), static_cast<std::uint32_t>(random()));
        }
    };

    // The table's heap is tallied by running every step on it through the
    // tally; the model and the texts are made outside it.
    checks::HeapTally heap;
    auto table = heap.Count([] { return std::make_unique<ResultsTable>(); });
    std::vector<checks::Row> model(static_cast<std::size_t>(table->RowCount()));
    std::size_t written = 0;
    for (int step = 1; step <= 20000; ++step) {
        const std::size_t row = pick(model.size());
        const auto r = static_cast<std::int64_t>(row);
        const int col = static_cast<int>(pick(3));
        switch (pick(7)) {
        case 0:
        case 1: {
            const std::string cell = text();
            heap.Count([&] { checks::SetCellOf(*table, col, r, cell); });
            model[row][static_cast<std::size_t>(col)] = cell;
            written += cell.size();
            break;
        }
        case 2: {
            const checks::Row cells = {text(), text(), text()};
            heap.Count([&] { checks::SetRowOf(*table, r, cells); });
            model[row] = cells;
            written += CellBytes({cells});
            break;
        }
        case 3: {  // lines without breaks or empty ones land one per cell
            // The leading letter keeps each line from being empty; an empty line would be skipped
            // and the later texts would land one cell too far left.
            const checks::Row cells = {"w" + text(), "c" + text(), "r" + text()};
            // Uses all three line ends, CR LF, LF and CR, in one text.
            const std::string rowText = cells[0] + "\r\n" + cells[1] + "\n" + cells[2] + "\r";
            heap.Count([&] { SetRowText(*table, r, rowText); });
            model[row] = cells;
            written += CellBytes({cells});
            break;
        }
        case 4:
            heap.Count([&] { table->SetRow(r, "", "", ""); });
            model[row] = {};
            break;
        // The source may be the very cell being written, or one that moves when the table makes
        // room, so the table must cope with text that points into itself.
        case 5: {  // a cell of the table itself as the new text
            const std::size_t from = pick(model.size());
            const int fromCol = static_cast<int>(pick(3));
            heap.Count(
                [&] { checks::SetCellOf(*table, col, r, table->Cell(fromCol, static_cast<std::int64_t>(from))); });
            model[row][static_cast<std::size_t>(col)] = model[from][static_cast<std::size_t>(fromCol)];
            written += model[row][static_cast<std::size_t>(col)].size();
            break;
        }
        // Gives 100 to 599 rows. Resizing the model follows the same rule as the table: rows go
        // from the end, and new ones are empty.
        case 6: {
            const std::size_t count = 100 + pick(500);
            heap.Count([&] { table->SetRowCount(static_cast<std::int64_t>(count)); });
            model.resize(count);
            break;
        }
        }
        if (step % 1000 == 0) {
            SCOPED_TRACE("step " + std::to_string(step));
            ExpectRows(*table, model);
            // The limit follows the text now in the table, not the text ever written. With 600
            // rows and 60,000 bytes of text it is 4 * (60,000 + 9,600) + 524,288 = 802,688 bytes.
            EXPECT_LE(heap.HeldBytes(), 4 * (CellBytes(model) + 16 * model.size()) + 512 * 1024)
                << "after " << written << " bytes written";
        }
    }
    EXPECT_GT(written, 5 * heap.HeldBytes());  // enough written over to need reclaiming
}

// About 5 MB goes through one cell, of which less than 1 MiB may still be held. The last pass has
// i = 4999, and 4999 % 7 is 1, so the cell ends with 1,001 bytes.
TEST(ResultsTable, ACellRewrittenForeverKeepsItsNeighbours)
{
    checks::HeapTally heap;
    ResultsTable table = heap.Count([] {
        ResultsTable made;
        checks::SetRowOf(made, 1, {"left", "middle", "right"});
        checks::SetRowOf(made, 2, {Filler(300, 1), "", Filler(70000, 2)});
        return made;
    });
    for (std::uint32_t i = 0; i < 5000; ++i) {
        const std::string cell = Filler(1000 + i % 7, i);
        heap.Count([&] { checks::SetCellOf(table, 1, 1, cell); });
    }
    EXPECT_EQ(checks::RowOf(table, 1), (checks::Row{"left", Filler(1000 + 4999 % 7, 4999), "right"}));
    EXPECT_EQ(checks::RowOf(table, 2), (checks::Row{Filler(300, 1), "", Filler(70000, 2)}));
    EXPECT_LT(heap.HeldBytes(), 1024 * 1024);
}

TEST(ResultsTable, CopiesWithinTheTableSurviveItsGrowth)
{
    // The first copies outgrow the table's room, and so move the very cells
    // being copied while they are written.
    ResultsTable table;
    const std::string big = Filler(1 << 20, 3);
    checks::SetCellOf(table, 0, 1, big);
    checks::SetCellOf(table, 2, 2, table.Cell(0, 1));
    // Two of the three texts point into the table, so both must remain readable until the whole
    // row is written.
    table.SetRow(3, table.Cell(2, 2), "n", table.Cell(0, 1));
    // This cell holds a line break itself, so when it is used as row text it splits into two cells
    // of row 5.
    checks::SetCellOf(table, 0, 4, big + "\r\n" + "second");
    SetRowText(table, 5, table.Cell(0, 4));
    EXPECT_EQ(checks::RowOf(table, 1), (checks::Row{big, "", ""}));
    EXPECT_EQ(checks::RowOf(table, 2), (checks::Row{"", "", big}));
    EXPECT_EQ(checks::RowOf(table, 3), (checks::Row{big, "n", big}));
    EXPECT_EQ(checks::RowOf(table, 5), (checks::Row{big, "second", ""}));
}

TEST(ResultsTable, ShrinkingGivesBackTheRoomOfTheRowsGone)
{
    // Up to a megabyte of room may stay for the next ranking, per buffer.
    checks::HeapTally heap;
    ResultsTable table = heap.Count([] {
        ResultsTable made;
        made.SetRowCount(300000);
        for (std::int64_t r = 0; r < made.RowCount(); ++r)
            made.SetRow(r, Filler(40, static_cast<std::uint32_t>(r)), "12", std::to_string(r));
        return made;
    });
    // Checks that the table was large before it shrinks. The texts alone make 300,000 * 42 bytes
    // plus 1,688,890 digits of row numbers, or 14,288,890 bytes; the rest is what the table keeps
    // beside them.
    ASSERT_GT(heap.HeldBytes(), 15'000'000u);
    heap.Count([&] { table.SetRowCount(2); });
    EXPECT_EQ(checks::RowOf(table, 1), (checks::Row{Filler(40, 1), "12", "1"}));
    // The limit is 2,162,688 bytes: a megabyte for each of two buffers and 64 KiB over.
    EXPECT_LT(heap.HeldBytes(), 2 * 1024 * 1024 + 64 * 1024);
}

// The word is only a view, so the string behind it must live until the rows have been appended.
struct Ranked {
    std::string_view word;
    std::int64_t count;
};

// The rank is the index of the row, not the position within the list passed in. The second list
// therefore goes on with 4 after the header and three rows, and the empty list between them uses
// up no rank. Counts are written as given, from the largest 64-bit value to a negative one.
TEST(ResultsTable, RankedRowsAreNumberedByTheirRow)
{
    const std::string longWord = Filler(20000, 4);
    const std::string twoByteLength = Filler(129, 5);
    const std::vector<Ranked> first = {{"the", INT64_MAX}, {longWord, 12}, {"a", 1}};
    const std::vector<Ranked> second = {{"b", -3}, {twoByteLength, 0}};
    ResultsTable table;
    table.SetRowCount(1);
    checks::SetRowOf(table, 0, {"Word", "Frequency", "Rank"});
    table.AppendRankedRows(first);
    table.AppendRankedRows(std::vector<Ranked>{});
    table.AppendRankedRows(second);
    checks::SetCellOf(table, 0, 3, "changed");
    ExpectRows(table, {{"Word", "Frequency", "Rank"},
                       {"the", "9223372036854775807", "1"},
                       {longWord, "12", "2"},
                       {"changed", "1", "3"},
                       {"b", "-3", "4"},
                       {twoByteLength, "0", "5"}});
}

// Ranks run from 9 to 1208 and so gain a digit at 10, 100 and 1000, while each count from 0 to 170
// stays for seven rows. For k = 100 the row is 109, with "yy", count 14 and rank 109.
TEST(ResultsTable, RanksCarryAcrossPowersOfTenAndCountsRepeat)
{
    const std::vector<std::string> words = {"x", "yy", "zzz"};
    std::vector<Ranked> entries;
    for (std::int64_t k = 0; k < 1200; ++k)
        entries.push_back({words[static_cast<std::size_t>(k % 3)], k / 7});
    ResultsTable table;
    table.SetRowCount(9);  // the first rank is 9, one before a carry
    table.AppendRankedRows(entries);
    ASSERT_EQ(table.RowCount(), 9 + 1200);
    for (std::int64_t r = 9; r < table.RowCount(); ++r) {
        const std::int64_t k = r - 9;
        ASSERT_EQ(checks::RowOf(table, r),
                  (checks::Row{words[static_cast<std::size_t>(k % 3)], std::to_string(k / 7), std::to_string(r)}))
            << "row " << r;
    }
}

// GoogleTest runs suites whose names end in DeathTest before the others. The check is an assert,
// so with NDEBUG there is nothing to catch and the test is skipped.
TEST(ResultsTableDeathTest, RankedRowsFromTheTablesOwnCellsAreCaught)
{
#ifdef NDEBUG
    GTEST_SKIP() << "asserts are off in this build";
#else
    // Making room for the new rows may move the cells the words point into.
    ResultsTable table;
    table.SetRowCount(1);
    checks::SetRowOf(table, 0, {"word", "1", "1"});
    // Copy such a word to a string outside the table before appending it.
    const std::vector<Ranked> ownCell = {{table.Cell(0, 0), 2}};
    EXPECT_DEATH(table.AppendRankedRows(ownCell), "a word in this table's own cells");
#endif
}

TEST(ResultsTable, CellsOutsideTheTableFail)
{
    ResultsTable table;
    try {
        table.Cell(3, 7);
        // Reached only if Cell returns, so a missing exception fails the test too.
        FAIL() << "no failure";
    } catch (const CellRangeError& e) {
        EXPECT_STREQ(e.what(), "Index Out of range Cell[Col=3 Row=7]");
    }
    // Rows run from 0 to 499, so 500 is the first one past the end. Row indexes are signed, and a
    // negative one must be refused as well.
    EXPECT_THROW(table.SetRow(500, "x", "y", "z"), CellRangeError);
    EXPECT_THROW(RowText(table, -1), CellRangeError);
}

}  // namespace
}  // namespace lexitally
