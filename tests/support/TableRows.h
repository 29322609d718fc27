#pragma once

// Whole rows of a results table as values, for tests that build a table row
// by row or compare two tables: a copy stays put while the table changes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ResultsTable.h"

namespace lexitally::checks {

using Row = std::array<std::string, ResultsTable::ColCount>;

inline Row RowOf(const ResultsTable& table, std::int64_t row)
{
    return {std::string(table.Cell(0, row)), std::string(table.Cell(1, row)), std::string(table.Cell(2, row))};
}

inline void SetRowOf(ResultsTable& table, std::int64_t row, const Row& cells)
{
    table.SetRow(row, cells[0], cells[1], cells[2]);
}

// One cell written, the row's other two kept; a cell outside the table fails
// with CellRangeError. `text` may be a cell of the table itself.
inline void SetCellOf(ResultsTable& table, int col, std::int64_t row, std::string_view text)
{
    table.Cell(col, row);  // fails outside the table
    std::string_view cells[ResultsTable::ColCount];
    for (int c = 0; c < ResultsTable::ColCount; ++c)
        cells[c] = c == col ? text : table.Cell(c, row);
    table.SetRow(row, cells[0], cells[1], cells[2]);
}

// A small ranked table: the header and three words, b, a and c.
inline ResultsTable WorkedExample()
{
    ResultsTable table;
    table.SetRowCount(4);
    SetRowOf(table, 0, {"Word", "Frequency", "Rank"});
    SetRowOf(table, 1, {"b", "3", "1"});
    SetRowOf(table, 2, {"a", "2", "2"});
    SetRowOf(table, 3, {"c", "1", "3"});
    return table;
}

}  // namespace lexitally::checks
