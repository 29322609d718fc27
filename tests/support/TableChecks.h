#pragma once

// What the tests expect of a results table after any sequence of commands,
// and the lines a save of it must write, written out independently of the
// engine's writer.

#include <cstdint>
#include <string>

#include "ResultsTable.h"
#include "TableRows.h"

namespace lexitally::checks {

// What is wrong with the table, or the empty text: it must be either ranked
// (the captions, then one word per row with falling counts and the ranks
// 1..N in row order) or emptied by "Clear rank" (every cell empty).
inline std::string Inconsistency(const ResultsTable& table)
{
    bool allEmpty = true;
    for (std::int64_t r = 0; r < table.RowCount() && allEmpty; ++r)
        for (const std::string& cell : checks::RowOf(table, r))
            allEmpty = allEmpty && cell.empty();
    if (allEmpty)
        return {};
    if (checks::RowOf(table, 0) != checks::Row{"Word", "Frequency", "Rank"})
        return "no captions in row 0";
    std::int64_t above = -1;
    for (std::int64_t r = 1; r < table.RowCount(); ++r) {
        const checks::Row row = checks::RowOf(table, r);
        const std::string at = "row " + std::to_string(r);
        if (row[0].empty())
            return at + " has no word";
        if (row[2] != std::to_string(r))
            return at + " has the rank \"" + row[2] + "\"";
        const bool digits = !row[1].empty() && row[1].size() < 19 && row[1][0] != '0' &&
                            row[1].find_first_not_of("0123456789") == std::string::npos;
        if (!digits || (above >= 0 && std::stoll(row[1]) > above))
            return at + " has the count \"" + row[1] + "\"";
        above = std::stoll(row[1]);
    }
    return {};
}

// The file a save of the table must write: per row the three cells joined
// by two TABs, then CR LF.
inline std::string FileLines(const ResultsTable& table)
{
    std::string lines;
    for (std::int64_t r = 0; r < table.RowCount(); ++r) {
        lines.append(table.Cell(0, r)).append("\t\t").append(table.Cell(1, r)).append("\t\t");
        lines.append(table.Cell(2, r)).append("\r\n");
    }
    return lines;
}

}  // namespace lexitally::checks
