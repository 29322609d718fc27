#include "HeightMap.h"

#include <bit>

namespace lexitally {

void HeightMap::Replace(std::size_t first, std::size_t count, const std::vector<int>& rows)
{
    const auto at = static_cast<std::ptrdiff_t>(first);
    const auto end = static_cast<std::ptrdiff_t>(first + count);
    rows_.erase(rows_.begin() + at, rows_.begin() + end);
    rows_.insert(rows_.begin() + at, rows.begin(), rows.end());
    measured_.erase(measured_.begin() + at, measured_.begin() + end);
    measured_.insert(measured_.begin() + at, rows.size(), 0);
    Rebuild();
}

void HeightMap::Reestimate(const std::vector<int>& rows)
{
    rows_ = rows;
    measured_.assign(rows.size(), 0);
    Rebuild();
}

void HeightMap::SetMeasured(std::size_t piece, int rows)
{
    measured_[piece] = 1;
    const std::int64_t change = rows - rows_[piece];
    if (change == 0)
        return;
    rows_[piece] = rows;
    total_ += change;
    for (std::size_t i = piece + 1; i <= tree_.size(); i += i & (~i + 1))
        tree_[i - 1] += change;
}

void HeightMap::Rebuild()
{
    // The linear construction: each node passes its sum on to its parent.
    tree_.assign(rows_.begin(), rows_.end());
    total_ = 0;
    for (std::size_t i = 1; i <= tree_.size(); ++i) {
        total_ += rows_[i - 1];
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= tree_.size())
            tree_[parent - 1] += tree_[i - 1];
    }
}

std::int64_t HeightMap::RowsBefore(std::size_t piece) const
{
    std::int64_t sum = 0;
    for (std::size_t i = piece; i > 0; i -= i & (~i + 1))
        sum += tree_[i - 1];
    return sum;
}

std::size_t HeightMap::PieceAtRow(std::int64_t row, std::int64_t& rowsBefore) const
{
    std::size_t position = 0;
    rowsBefore = 0;
    for (std::size_t step = std::bit_floor(tree_.size()); step != 0; step >>= 1) {
        const std::size_t next = position + step;
        if (next <= tree_.size() && rowsBefore + tree_[next - 1] <= row) {
            position = next;
            rowsBefore += tree_[next - 1];
        }
    }
    if (position >= rows_.size() && position > 0) {
        --position;
        rowsBefore -= rows_[position];
    }
    return position;
}

}  // namespace lexitally
