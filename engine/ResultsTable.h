#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexitally {

// The three-column grid of text cells behind the results view: column 0 the
// word, 1 its count, 2 its rank; row 0 the captions. Rows move whole.
class ResultsTable {
public:
    static constexpr int ColCount = 3;
    static constexpr std::int64_t InitialRowCount = 500;
    using Row = std::array<std::string, ColCount>;

    ResultsTable() : rows_(InitialRowCount) {}

    std::int64_t RowCount() const { return static_cast<std::int64_t>(rows_.size()); }
    // Rows from `count` upwards go with their cells; added rows are empty.
    void SetRowCount(std::int64_t count);

    // Cells outside the table fail with EGridError.
    const std::string& Cell(int col, std::int64_t row) const;
    void SetCell(int col, std::int64_t row, std::string text);

    // Each cell followed by CR LF.
    std::string RowText(std::int64_t row) const;
    // Empties the row, then puts each line of `text` (ended by CR LF, CR or LF)
    // into the first cell that is empty at that moment; extra lines are dropped.
    void SetRowText(std::int64_t row, std::string_view text);
    void EmptyRow(std::int64_t row);
    // Empties every row, the header included; RowCount stays.
    void EmptyAll();

    // Direct access for code that moves or fills whole rows.
    Row& RowAt(std::int64_t row) { return rows_[static_cast<std::size_t>(row)]; }
    const Row& RowAt(std::int64_t row) const { return rows_[static_cast<std::size_t>(row)]; }
    std::vector<Row>& Rows() { return rows_; }

private:
    void CheckCell(int col, std::int64_t row) const;

    std::vector<Row> rows_;
};

}  // namespace lexitally
