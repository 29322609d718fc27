#include "RowText.h"

namespace lexitally {

std::string RowText(const ResultsTable& table, std::int64_t row)
{
    std::string text;
    for (int col = 0; col < ResultsTable::ColCount; ++col)
        text.append(table.Cell(col, row)).append("\r\n");
    return text;
}

void SetRowText(ResultsTable& table, std::int64_t row, std::string_view text)
{
    // An empty line fills the first empty cell with nothing, leaving it the
    // first empty cell: only the non-empty lines land, in order.
    std::string cells[ResultsTable::ColCount];
    int filled = 0;
    std::size_t pos = 0;
    while (pos < text.size() && filled < ResultsTable::ColCount) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        const std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
        if (!line.empty())
            cells[filled++] = line;
        if (end == std::string_view::npos)
            break;
        pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    table.SetRow(row, cells[0], cells[1], cells[2]);
}

}  // namespace lexitally
