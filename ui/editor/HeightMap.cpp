/*
 * Turns piece numbers into screen rows and back in two stages: sums over whole blocks, then a walk
 * through the pieces of one block. A block's `rows` totals its pieces' measured or estimated
 * heights, and tree_ and total_ are derived from those totals, so a new total has to reach them
 * through AddToSums or Rebuild. Piece lengths and block bounds are read from the document itself,
 * so Changed must run after the document's change and before the next query.
 */
#include "HeightMap.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace lexitally {

HeightMap::HeightMap(const TextDocument& document) : document_(document) { Reestimate(1); }

// Rounds up, with one row for an empty piece: at 80 a row, 80 bytes give 1 + 79 / 80 = 1 and 81
// give 2. Bytes stand in for characters here.
int HeightMap::Estimate(qsizetype bytes) const { return bytes <= 0 ? 1 : static_cast<int>(1 + (bytes - 1) / perRow_); }

template <typename Take>
void HeightMap::EachPieceRows(std::size_t block, Take take) const
{
    const std::vector<std::pair<std::uint32_t, int>>& measured = blocks_[block].measured;
    // One pass over both lists, which works only because `measured` is sorted by the piece's place
    // in the block.
    auto next = measured.begin();
    std::uint32_t local = 0;
    document_.ForEachPieceLength(block, [&](qsizetype bytes) {
        if (next != measured.end() && next->first == local) {
            take(next->second);
            ++next;
        } else {
            take(Estimate(bytes));
        }
        ++local;
    });
}

int HeightMap::Rows(std::size_t piece) const
{
    const std::size_t block = document_.BlockOfPiece(piece);
    const auto local = static_cast<std::uint32_t>(piece - document_.BlockFirstPiece(block));
    const auto& measured = blocks_[block].measured;
    // Only the place is compared, so the 0 in the searched pair has no effect.
    const auto found = std::lower_bound(measured.begin(), measured.end(), std::pair(local, 0),
                                        [](const auto& a, const auto& b) { return a.first < b.first; });
    if (found != measured.end() && found->first == local)
        return found->second;
    return Estimate(document_.PieceEnd(piece) - document_.PieceStart(piece));
}

bool HeightMap::Measured(std::size_t piece) const
{
    const std::size_t block = document_.BlockOfPiece(piece);
    const auto local = static_cast<std::uint32_t>(piece - document_.BlockFirstPiece(block));
    const auto& measured = blocks_[block].measured;
    return std::binary_search(measured.begin(), measured.end(), std::pair(local, 0),
                              [](const auto& a, const auto& b) { return a.first < b.first; });
}

void HeightMap::Count(std::size_t block)
{
    std::int64_t rows = 0;
    EachPieceRows(block, [&rows](int pieceRows) { rows += pieceRows; });
    blocks_[block].rows = rows;
    blocks_[block].pieces = document_.BlockPieceCount(block);
}

void HeightMap::Reestimate(qsizetype perRow)
{
    perRow_ = std::max<qsizetype>(1, perRow);
    // Drops the measurements and fits the list to the document's present blocks, which Count needs
    // before it fills them.
    blocks_.assign(document_.BlockCount(), {});
    for (std::size_t block = 0; block < blocks_.size(); ++block)
        Count(block);
    Rebuild();
}

void HeightMap::Changed(const TextDocument::Change& change)
{
    // The measurements of the blocks that go, by the pieces' new numbers;
    // those of the pieces the change replaced go with them.
    std::vector<std::pair<std::size_t, int>> carried;
    // The document is already changed, but the blocks before the first changed one are not, so
    // this start holds for old and new numbering alike. From here the old numbers are counted with
    // the piece counts kept in blocks_, since the document now gives the new ones.
    std::size_t oldPiece = document_.BlockFirstPiece(change.firstBlock);
    const std::size_t replacedEnd = change.firstPiece + change.removedPieces;
    for (std::size_t block = change.firstBlock; block < change.firstBlock + change.removedBlocks; ++block) {
        for (const auto& [local, rows] : blocks_[block].measured) {
            const std::size_t piece = oldPiece + local;
            // With 2 pieces replaced by 5 at piece 10, piece 9 keeps its number, 10 and 11 are
            // dropped, and 12 becomes 12 - 2 + 5 = 15.
            if (piece < change.firstPiece)
                carried.emplace_back(piece, rows);
            else if (piece >= replacedEnd)
                carried.emplace_back(piece - change.removedPieces + change.insertedPieces, rows);
        }
        oldPiece += blocks_[block].pieces;
    }
    // Summed now, because the old blocks are overwritten or erased next.
    const std::int64_t removedRows = [&] {
        std::int64_t rows = 0;
        for (std::size_t block = change.firstBlock; block < change.firstBlock + change.removedBlocks; ++block)
            rows += blocks_[block].rows;
        return rows;
    }();
    const auto at = blocks_.begin() + static_cast<std::ptrdiff_t>(change.firstBlock);
    if (change.removedBlocks == change.insertedBlocks) {
        std::fill(at, at + static_cast<std::ptrdiff_t>(change.removedBlocks), Block{});
    } else {
        blocks_.erase(at, at + static_cast<std::ptrdiff_t>(change.removedBlocks));
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(change.firstBlock), change.insertedBlocks,
                       Block{});
    }
    auto next = carried.begin();
    for (std::size_t block = change.firstBlock; block < change.firstBlock + change.insertedBlocks; ++block) {
        const std::size_t first = document_.BlockFirstPiece(block);
        const std::size_t end = first + document_.BlockPieceCount(block);
        // `carried` is in ascending order, as the old blocks were walked in order, so one pass
        // deals it out and leaves each block's list sorted.
        for (; next != carried.end() && next->first < end; ++next)
            blocks_[block].measured.emplace_back(static_cast<std::uint32_t>(next->first - first), next->second);
        Count(block);
    }
    if (change.removedBlocks == change.insertedBlocks) {
        // Blocks kept in number: their sums brought up to date in place.
        std::int64_t insertedRows = 0;
        for (std::size_t block = change.firstBlock; block < change.firstBlock + change.insertedBlocks; ++block)
            insertedRows += blocks_[block].rows;
        // A single block needs only its difference added along one path of the tree; several are
        // left to the full rebuild below.
        if (change.insertedBlocks == 1) {
            AddToSums(change.firstBlock, insertedRows - removedRows);
            return;
        }
    }
    Rebuild();
}

void HeightMap::SetMeasured(std::size_t piece, int rows)
{
    const std::size_t block = document_.BlockOfPiece(piece);
    const auto local = static_cast<std::uint32_t>(piece - document_.BlockFirstPiece(block));
    auto& measured = blocks_[block].measured;
    const auto found = std::lower_bound(measured.begin(), measured.end(), std::pair(local, 0),
                                        [](const auto& a, const auto& b) { return a.first < b.first; });
    int before = 0;
    if (found != measured.end() && found->first == local) {
        before = found->second;
        found->second = rows;
    } else {
        // The block's total held the estimate until now, so the difference is taken from that.
        before = Estimate(document_.PieceEnd(piece) - document_.PieceStart(piece));
        measured.insert(found, {local, rows});
    }
    if (rows != before) {
        blocks_[block].rows += rows - before;
        AddToSums(block, rows - before);
    }
}

void HeightMap::AddToSums(std::size_t block, std::int64_t rows)
{
    total_ += rows;
    // `i & (~i + 1)` is the lowest set bit of i. Nodes count from 1 and are stored one lower: a
    // change in block 4 of 8 updates nodes 5, 6 and 8.
    for (std::size_t i = block + 1; i <= tree_.size(); i += i & (~i + 1))
        tree_[i - 1] += rows;
}

void HeightMap::Rebuild()
{
    // The linear construction: each node passes its sum on to its parent.
    tree_.resize(blocks_.size());
    total_ = 0;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        tree_[i] = blocks_[i].rows;
        total_ += blocks_[i].rows;
    }
    // Ascending order matters: a node has received all its children's sums before it passes its
    // own on.
    for (std::size_t i = 1; i <= tree_.size(); ++i) {
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= tree_.size())
            tree_[parent - 1] += tree_[i - 1];
    }
}

std::int64_t HeightMap::RowsBeforeBlock(std::size_t block) const
{
    std::int64_t sum = 0;
    // Clearing the lowest set bit moves to the range just before: for block 6, node 6 adds blocks
    // 4 and 5, then node 4 adds blocks 0 to 3.
    for (std::size_t i = block; i > 0; i -= i & (~i + 1))
        sum += tree_[i - 1];
    return sum;
}

std::int64_t HeightMap::RowsBefore(std::size_t piece) const
{
    const std::size_t block = document_.BlockOfPiece(piece);
    const std::size_t local = piece - document_.BlockFirstPiece(block);
    std::int64_t rows = RowsBeforeBlock(block);
    std::size_t i = 0;
    EachPieceRows(block, [&](int pieceRows) {
        if (i++ < local)
            rows += pieceRows;
    });
    return rows;
}

std::size_t HeightMap::PieceAtRow(std::int64_t row, std::int64_t& rowsBefore) const
{
    // The block holding the row: the last whose rows before it are at most
    // `row`.
    std::size_t block = 0;
    rowsBefore = 0;
    // Halving steps go down the tree, with rowsBefore kept equal to the rows before `block`. With
    // six blocks of 3 rows and row 10, step 4 is refused (12 > 10), step 2 gives block 2 with 6
    // rows before, and step 1 gives block 3 with 9.
    for (std::size_t step = std::bit_floor(tree_.size()); step != 0; step >>= 1) {
        const std::size_t next = block + step;
        if (next <= tree_.size() && rowsBefore + tree_[next - 1] <= row) {
            block = next;
            rowsBefore += tree_[next - 1];
        }
    }
    // A row at or past the end takes in every block, so this steps back to the last one; there
    // must be at least one.
    if (block >= blocks_.size()) {
        block = blocks_.size() - 1;
        rowsBefore -= blocks_[block].rows;
    }
    // Then the piece within it; past the end, the last.
    const std::size_t first = document_.BlockFirstPiece(block);
    std::size_t found = first + blocks_[block].pieces - 1;
    std::int64_t before = rowsBefore;
    std::size_t i = 0;
    bool done = false;
    std::int64_t last = rowsBefore;
    EachPieceRows(block, [&](int pieceRows) {
        if (!done && before + pieceRows > row) {
            found = first + i;
            last = before;
            done = true;
        }
        // Until the row is found, `last` follows the start of the piece being passed, so that past
        // the end it is left at the rows above the last piece.
        if (!done)
            last = before;
        before += pieceRows;
        ++i;
    });
    rowsBefore = last;
    return found;
}

}  // namespace lexitally
