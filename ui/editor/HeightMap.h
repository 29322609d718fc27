#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "TextDocument.h"

namespace lexitally {

// How many screen rows each piece of a document takes: measured where the
// piece was laid out, estimated from its length elsewhere. Kept by the
// document's blocks, each with its rows and the few of its pieces measured,
// and prefix sums over the blocks (a Fenwick tree), so that the row of a
// piece and the piece at a row are found without walking the whole text,
// and a text of a hundred million short lines takes no record per line.
class HeightMap {
public:
    explicit HeightMap(const TextDocument& document);

    std::size_t Size() const { return document_.PieceCount(); }
    int Rows(std::size_t piece) const;
    bool Measured(std::size_t piece) const;
    std::int64_t TotalRows() const { return total_; }

    // Every piece estimated anew at `perRow` characters a row, as after a
    // change of width or font; measurements go.
    void Reestimate(qsizetype perRow);
    // After the document changed as `change` says: the new pieces estimated,
    // the others' measurements kept.
    void Changed(const TextDocument::Change& change);
    // The measured height of one piece.
    void SetMeasured(std::size_t piece, int rows);

    // The rows above `piece`.
    std::int64_t RowsBefore(std::size_t piece) const;
    // The piece holding `row` (the last one past the end), and the rows
    // above that piece.
    std::size_t PieceAtRow(std::int64_t row, std::int64_t& rowsBefore) const;

private:
    struct Block {
        std::int64_t rows = 0;
        std::size_t pieces = 0;
        // Pieces measured, by their place in the block, in order.
        std::vector<std::pair<std::uint32_t, int>> measured;
    };

    int Estimate(qsizetype bytes) const;
    // The rows of the block's pieces, each measured or estimated, in order.
    template <typename Take>
    void EachPieceRows(std::size_t block, Take take) const;
    void Count(std::size_t block);
    void Rebuild();
    // The block's rows changed by `rows`: the sums over the blocks follow.
    void AddToSums(std::size_t block, std::int64_t rows);
    std::int64_t RowsBeforeBlock(std::size_t block) const;

    const TextDocument& document_;
    qsizetype perRow_ = 1;
    std::vector<Block> blocks_;
    std::vector<std::int64_t> tree_;
    std::int64_t total_ = 0;
};

}  // namespace lexitally
