#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ResultsTable.h"

namespace lexitally {

// A row as one text: each cell followed by CR LF.
std::string RowText(const ResultsTable& table, std::int64_t row);

// Empties the row, then puts each line of `text` (ended by CR LF, CR or LF)
// into the first cell that is empty at that moment; extra lines are dropped.
void SetRowText(ResultsTable& table, std::int64_t row, std::string_view text);

}  // namespace lexitally
