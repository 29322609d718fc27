#include "ResultsTable.h"

#include "Exception.h"

namespace lexitally {

void ResultsTable::SetRowCount(std::int64_t count)
{
    rows_.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
}

void ResultsTable::CheckCell(int col, std::int64_t row) const
{
    if (col < 0 || col >= ColCount || row < 0 || row >= RowCount())
        throw EGridError("Index Out of range Cell[Col=" + std::to_string(col) +
                         " Row=" + std::to_string(row) + "]");
}

const std::string& ResultsTable::Cell(int col, std::int64_t row) const
{
    CheckCell(col, row);
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void ResultsTable::SetCell(int col, std::int64_t row, std::string text)
{
    CheckCell(col, row);
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
}

std::string ResultsTable::RowText(std::int64_t row) const
{
    CheckCell(0, row);
    std::string text;
    for (const std::string& cell : rows_[static_cast<std::size_t>(row)])
        text.append(cell).append("\r\n");
    return text;
}

void ResultsTable::SetRowText(std::int64_t row, std::string_view text)
{
    CheckCell(0, row);
    Row& cells = rows_[static_cast<std::size_t>(row)];
    for (std::string& cell : cells)
        cell.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        const std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
        for (std::string& cell : cells) {
            if (cell.empty()) {
                cell.assign(line);
                break;
            }
        }
        if (end == std::string_view::npos)
            break;
        pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

void ResultsTable::EmptyRow(std::int64_t row)
{
    CheckCell(0, row);
    for (std::string& cell : rows_[static_cast<std::size_t>(row)])
        cell.clear();
}

void ResultsTable::EmptyAll()
{
    for (Row& cells : rows_)
        for (std::string& cell : cells)
            cell.clear();
}

}  // namespace lexitally
