#pragma once

// The numeric row sort of the results table written down step by step, the
// slow way: every data row goes through the text "key cell@row text" into a
// scratch list, the list is exchange-sorted by the integer before the first
// "@", and each row is rebuilt from its item's text after the first "@".
// The reference that the engine's sort (and its row texts) are checked
// against; it touches the table only through single cells.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceErrors.h"
#include "ResultsTable.h"
#include "TableRows.h"

namespace lexitally::reference {

// A decimal integer: an optional sign, then at least one digit, nothing
// else, within the signed 64-bit range (counts are held that wide).
inline std::optional<std::int64_t> SlowParseInteger(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range reaches one further.
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        const int digit = text[i] - '0';
        if (value < (INT64_MIN + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == INT64_MIN)
            return std::nullopt;
        value = -value;
    }
    return value;
}

inline std::int64_t SlowParseCount(std::string_view text)
{
    if (const auto value = SlowParseInteger(text))
        return *value;
    throw NumberFormatError("\"" + std::string(text) + "\" is an invalid integer");
}

// Each cell of the row followed by CR LF.
inline std::string SlowRowText(const ResultsTable& table, std::int64_t row)
{
    std::string text;
    for (int c = 0; c < ResultsTable::ColCount; ++c)
        text.append(table.Cell(c, row)).append("\r\n");
    return text;
}

// Empties the row; then each line (ended by CR LF, a CR alone or an LF
// alone) goes into the first cell that is empty at that moment, or is
// dropped when none is.
inline void SlowSetRowText(ResultsTable& table, std::int64_t row, std::string_view text)
{
    for (int c = 0; c < ResultsTable::ColCount; ++c)
        checks::SetCellOf(table, c, row, "");
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;  // bytes since the last line end
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            pending = false;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += text[i];
            pending = true;
        }
    }
    if (pending)
        lines.push_back(line);
    for (const std::string& l : lines) {
        for (int c = 0; c < ResultsTable::ColCount; ++c) {
            if (table.Cell(c, row).empty()) {
                checks::SetCellOf(table, c, row, l);
                break;
            }
        }
    }
}

inline std::string SlowKeyOf(const std::string& item) { return item.substr(0, item.find('@')); }

// Adjacent exchanges, pass after pass, until a pass swaps nothing; both keys
// converted anew at every comparison, left first.
inline void SlowSortByNumericPrefix(std::vector<std::string>& items)
{
    const std::size_t n = items.size();
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const std::string left = items[i];
            const std::string right = items[i + 1];
            const std::int64_t a = SlowParseCount(SlowKeyOf(left));
            const std::int64_t b = SlowParseCount(SlowKeyOf(right));
            if (a > b) {
                items[i] = right;
                items[i + 1] = left;
                swapped = true;
            }
        }
    }
}

inline void SlowSortTableByColumn(ResultsTable& table, int col)
{
    const std::int64_t n = table.RowCount();
    std::vector<std::string> scratch;
    for (std::int64_t r = 1; r < n; ++r)
        scratch.push_back(std::string(table.Cell(col, r)) + "@" + SlowRowText(table, r));
    SlowSortByNumericPrefix(scratch);
    for (std::string& item : scratch)
        item = item.substr(item.find('@') + 1);
    for (std::int64_t r = 1; r < n; ++r)
        SlowSetRowText(table, r, scratch[static_cast<std::size_t>(r - 1)]);
}

}  // namespace lexitally::reference
