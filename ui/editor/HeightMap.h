#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lexitally {

// How many screen rows each piece of a text takes, measured where the piece
// was laid out and estimated elsewhere, with prefix sums (a Fenwick tree) so
// that the row of a piece and the piece at a row are found without walking
// the whole text.
class HeightMap {
public:
    std::size_t Size() const { return rows_.size(); }
    int Rows(std::size_t piece) const { return rows_[piece]; }
    bool Measured(std::size_t piece) const { return measured_[piece] != 0; }
    std::int64_t TotalRows() const { return total_; }

    // Replaces the entries of pieces [first, first + count) by `rows`, all
    // estimates.
    void Replace(std::size_t first, std::size_t count, const std::vector<int>& rows);
    // The measured height of one piece.
    void SetMeasured(std::size_t piece, int rows);
    // Every piece estimated again, as after a change of width.
    void Reestimate(const std::vector<int>& rows);

    // The rows above `piece`.
    std::int64_t RowsBefore(std::size_t piece) const;
    // The piece holding `row` (the last one past the end), and the rows
    // above that piece.
    std::size_t PieceAtRow(std::int64_t row, std::int64_t& rowsBefore) const;

private:
    void Rebuild();

    std::vector<int> rows_;
    std::vector<std::uint8_t> measured_;
    std::vector<std::int64_t> tree_;
    std::int64_t total_ = 0;
};

}  // namespace lexitally
