/*
 * Orders a table's data rows, or a string list's items, by the integer before the first "@",
 * smallest first. Both sorts parse the keys before they move anything, so a bad key throws with
 * the order untouched, and both sort a list of indexes stably. The table sort then rewrites those
 * rows that a trip through their row text would change.
 */
#include "SortTableByColumn.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <string>
#include <vector>

#include "ReferenceErrors.h"

namespace lexitally {

namespace {

// Without an "@", find gives npos and the whole item is the key.
std::string_view KeyOf(std::string_view item) { return item.substr(0, item.find('@')); }

// A row survives the trip through its row text unchanged when no cell holds a
// line break and no empty cell stands before a filled one.
bool SurvivesRowText(const ResultsTable& table, std::int64_t row)
{
    // Cells "a", "", "b" would come back as "a", "b", "": filling skips empty lines.
    bool sawEmpty = false;
    for (int c = 0; c < ResultsTable::ColCount; ++c) {
        const std::string_view cell = table.Cell(c, row);
        if (cell.find_first_of("\r\n") != std::string_view::npos)
            return false;
        if (cell.empty())
            sawEmpty = true;
        else if (sawEmpty)
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::int64_t> ParseInteger(std::string_view text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    const bool negative = first != last && *first == '-';
    if (first != last && (*first == '+' || *first == '-'))
        ++first;
    // Requires a digit right after the optional sign, so "", "+" and "+-5" are refused.
    if (first == last || *first < '0' || *first > '9')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(first, last, magnitude);
    if (error != std::errc() || end != last)
        return std::nullopt;
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > limit)
        return std::nullopt;
    // Negating while unsigned wraps without overflow, so a magnitude of 2^63 becomes INT64_MIN.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::int64_t ParseCount(std::string_view text)
{
    if (const auto value = ParseInteger(text))
        return *value;
    throw NumberFormatError("\"" + std::string(text) + "\" is an invalid integer");
}

void SortTableByColumn(ResultsTable& table, int col)
{
    const std::int64_t n = table.RowCount();
    if (n < 2)
        return;
    table.Cell(col, 1);  // fails for a column outside the table
    const std::size_t dataRows = static_cast<std::size_t>(n - 1);

    std::vector<std::int64_t> keys(dataRows);
    // A lone row is compared with nothing, so its key is not parsed and may be any text.
    if (dataRows >= 2) {
        for (std::size_t i = 0; i < dataRows; ++i)
            keys[i] = ParseCount(KeyOf(table.Cell(col, static_cast<std::int64_t>(i) + 1)));
    }

    std::vector<std::size_t> order(dataRows);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    table.PermuteRows(1, order);
    for (std::int64_t row = 1; row < n; ++row) {
        const std::string_view key = table.Cell(col, row);
        const std::size_t at = key.find('@');
        if (at == std::string_view::npos && SurvivesRowText(table, row))
            continue;
        // The row is read back from what follows the first "@" of key cell, "@" and row text. With
        // cells "a", "3@x", "7" sorted by column 1, that is "x@a", "3@x", "7", so the key's tail
        // ends up in the first cell.
        std::string text;
        if (at != std::string_view::npos)
            text.append(key.substr(at + 1)).append("@");
        text.append(RowText(table, row));
        SetRowText(table, row, text);
    }
}

void SortByNumericPrefix(StringList& list)
{
    const std::int32_t n = list.ItemCount();
    // As in the table sort, keys stay zero for fewer than two items, which leaves a single item
    // unparsed.
    std::vector<std::int64_t> keys(static_cast<std::size_t>(std::max(n, 0)));
    if (n >= 2) {
        for (std::int32_t i = 0; i < n; ++i)
            keys[static_cast<std::size_t>(i)] = ParseCount(KeyOf(list.ItemAt(i)));
    }
    std::vector<std::int32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](std::int32_t a, std::int32_t b) {
        return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
    });
    // Copied out in sorted order first, since replacing items in place would overwrite some that
    // are still to be read.
    std::vector<std::string> items;
    items.reserve(order.size());
    for (std::int32_t i : order)
        items.push_back(list.ItemAt(i));
    for (std::int32_t i = 0; i < n; ++i)
        list.ReplaceItemAt(i, std::move(items[static_cast<std::size_t>(i)]));
}

}  // namespace lexitally
