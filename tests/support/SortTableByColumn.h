#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ResultsTable.h"
#include "RowText.h"
#include "StringList.h"

namespace lexitally {

// A decimal integer with an optional sign, or nothing when `text` is not one
// (empty, other characters, out of the 64-bit range).
std::optional<std::int64_t> ParseInteger(std::string_view text);

// Like ParseInteger, but fails with NumberFormatError: "<text>" is an invalid integer.
std::int64_t ParseCount(std::string_view text);

// Orders the data rows (1 .. RowCount-1) by the integer in column `col`,
// ascending and stable; row 0 is never touched. Every key is checked before
// anything moves, so a failure leaves the table unchanged. Each row comes out
// as if rebuilt from the text "<key cell after its first @>@<row text>" when
// its key cell holds an "@", from its row text otherwise.
void SortTableByColumn(ResultsTable& table, int col);

// Orders items of the form integer "@" rest by that integer, ascending and
// stable. An item without "@" has the empty text as its key.
void SortByNumericPrefix(StringList& list);

}  // namespace lexitally
