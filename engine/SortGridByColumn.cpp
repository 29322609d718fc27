/*
 * Sorts the rows below a table's first row, or the items of a string list, by the integer that
 * stands before the first "@". Both sorts parse the keys first, then order an array of indices,
 * and only then move contents, so a key that is no integer throws while the data is still
 * untouched. Equal keys keep their order.
 */
#include "SortGridByColumn.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <string>
#include <vector>

#include "Exception.h"

namespace lexitally {

namespace {

// Without an "@", find() gives npos and the whole item is the key: "12@a" and "12" both give "12".
std::string_view KeyOf(std::string_view item) { return item.substr(0, item.find('@')); }

// A row survives the trip through its row text unchanged when no cell holds a
// line break and no empty cell stands before a filled one.
bool SurvivesRowText(const ResultsTable::Row& cells)
{
    // Cells "a", "b", "" pass; "a", "", "c" do not.
    bool sawEmpty = false;
    for (const std::string& cell : cells) {
        if (cell.find_first_of("\r\n") != std::string::npos)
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
    if (first == last || *first < '0' || *first > '9')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(first, last, magnitude);
    if (error != std::errc() || end != last)
        return std::nullopt;
    // The negative side reaches one further: -9223372036854775808 is accepted, 9223372036854775808
    // is not.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > limit)
        return std::nullopt;
    // Subtracting while still unsigned keeps a magnitude of 2^63 from overflowing the signed type.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::int64_t StrToInt(std::string_view text)
{
    if (const auto value = ParseInteger(text))
        return *value;
    throw EConvertError("\"" + std::string(text) + "\" is an invalid integer");
}

void SortGridByColumn(ResultsTable& table, int col)
{
    const std::int64_t n = table.RowCount();
    if (n < 2)
        return;
    table.Cell(col, 1);  // fails for a column outside the table
    const std::size_t dataRows = static_cast<std::size_t>(n - 1);

    std::vector<std::int64_t> keys(dataRows);
    // A single data row needs no order, so its key is not parsed and cannot throw; the row still
    // goes through the rewriting below.
    if (dataRows >= 2) {
        for (std::size_t i = 0; i < dataRows; ++i)
            keys[i] = StrToInt(KeyOf(table.RowAt(static_cast<std::int64_t>(i) + 1)[col]));
    }

    std::vector<std::size_t> order(dataRows);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Keys 3, 1, 3 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    std::vector<ResultsTable::Row>& rows = table.Rows();
    std::vector<ResultsTable::Row> sorted(dataRows);
    // Every row is moved out before one is written back, as a row's new place may hold another
    // still to be moved. The + 1 leaves row 0 where it is.
    for (std::size_t k = 0; k < dataRows; ++k)
        sorted[k] = std::move(rows[order[k] + 1]);
    for (std::size_t k = 0; k < dataRows; ++k) {
        const auto row = static_cast<std::int64_t>(k) + 1;
        ResultsTable::Row& cells = sorted[k];
        const std::size_t at = cells[col].find('@');
        if (at == std::string::npos && SurvivesRowText(cells)) {
            rows[k + 1] = std::move(cells);
            continue;
        }
        // With col 1, the cells "a", "7@x", "c" give the lines "x@a", "7@x", "c".
        std::string text;
        if (at != std::string::npos)
            text.append(cells[col], at + 1).append("@");
        for (const std::string& cell : cells)
            text.append(cell).append("\r\n");
        table.SetRowText(row, text);
    }
}

void SortByNumericPrefix(TStringList& list)
{
    const std::int32_t n = list.ItemCount();
    // A negative count would turn into a huge size when converted.
    std::vector<std::int64_t> keys(static_cast<std::size_t>(std::max(n, 0)));
    if (n >= 2) {
        for (std::int32_t i = 0; i < n; ++i)
            keys[static_cast<std::size_t>(i)] = StrToInt(KeyOf(list.ItemAt(i)));
    }
    std::vector<std::int32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](std::int32_t a, std::int32_t b) {
        return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
    });
    // Gathered apart from the list, since an item replaced early may be wanted at a later place.
    std::vector<std::string> items;
    items.reserve(order.size());
    for (std::int32_t i : order)
        items.push_back(list.ItemAt(i));
    for (std::int32_t i = 0; i < n; ++i)
        list.ReplaceItemAt(i, std::move(items[static_cast<std::size_t>(i)]));
}

}  // namespace lexitally
