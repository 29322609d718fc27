#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "EditHistory.h"
#include "GapBuffer.h"

namespace lexitally {

// The text box's text, apart from any widget: UTF-8 with CR LF between lines,
// as the ranking reads it, its revision, its history of edits, the offsets a
// screen reader counts in, and its cut into pieces (a line, or a part of a
// long line cut at a space, or anywhere when there is none), which are what
// the box lays out. U+2028 and U+2029 are characters of a line, as for the
// ranking. Every change goes through Apply (Reset, Undo and Redo use it) and
// is described to the caller, who shows the text.
//
// What holds after every change (checked in builds with asserts): the bytes
// are UTF-8, every CR is followed by LF and every LF follows a CR, the blocks
// and their pieces are those of a cut made afresh, a line's start is a
// piece's, the count of characters is right, and the history's edits lie
// within the text.
class TextDocument {
public:
    // How a change goes into the history: a step of its own, merged with the
    // typing before it, or not at all.
    enum class Step { Separate, Typing, Unrecorded };

    // What a change did: [position, position + removed) became `inserted`
    // bytes, and the pieces [firstPiece, firstPiece + removedPieces) became
    // `insertedPieces` pieces; those after it kept their cuts, shifted. The
    // blocks [firstBlock, firstBlock + removedBlocks) that held the changed
    // pieces became `insertedBlocks` blocks.
    struct Change {
        qsizetype position = 0;
        qsizetype removed = 0;
        qsizetype inserted = 0;
        std::size_t firstPiece = 0;
        std::size_t removedPieces = 0;
        std::size_t insertedPieces = 0;
        std::size_t firstBlock = 0;
        std::size_t removedBlocks = 0;
        std::size_t insertedBlocks = 0;
        // The removed characters, with LF between lines, when asked for: a
        // screen reader is told them.
        QString removedText;
    };

    TextDocument();

    qsizetype Size() const { return bytes_.Size(); }
    bool IsEmpty() const { return bytes_.Size() == 0; }
    // The bytes in one run, valid until the text changes.
    std::string_view Bytes() const { return bytes_.Whole(); }
    char At(qsizetype position) const { return bytes_.At(position); }
    // Changes whenever the text does.
    std::uint64_t Revision() const { return revision_; }
    // The text between two byte offsets (clamped), with LF between lines.
    QString Text(qsizetype from, qsizetype to) const;
    QByteArray BytesBetween(qsizetype from, qsizetype to) const { return bytes_.Copy(from, to); }
    // The start of the line holding `position`, and its end (where its line
    // break begins, or the text's end).
    qsizetype LineStart(qsizetype position) const;
    qsizetype LineEnd(qsizetype position) const;
    // Whether a position is between two characters, and not between the CR
    // and LF of a line break.
    bool IsBoundary(qsizetype position) const;
    // The nearest such position at or before `position`, within the text:
    // where a caller's byte offset inside a character or a line break lands.
    qsizetype BoundaryAtOrBefore(qsizetype position) const;

    // Replaces [position, position + length) by `bytes`, already CR LF and
    // valid UTF-8: the one way the text changes, which typing, pasting,
    // dropping, cutting, undoing and redoing all take.
    Change Apply(qsizetype position, qsizetype length, QByteArray bytes, Step step, bool describe);
    // The text replaced whole; the history goes, as in Qt's text boxes.
    Change Reset(QByteArray bytes, bool describe);
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    Change Undo(bool describe);
    Change Redo(bool describe);

    // Offsets as a screen reader counts characters: UTF-16 units, a line
    // break one character. Counted from the last offset looked up, or from
    // an end of the text when that is nearer: a screen reader asks about
    // places near each other.
    qsizetype Characters(qsizetype from, qsizetype to) const;
    qsizetype CharacterCount() const
    {
        if (characters_ < 0)
            characters_ = Characters(0, Size());
        return characters_;
    }
    qsizetype CharacterOffset(qsizetype position) const;
    qsizetype PositionOfCharacter(qsizetype offset) const;

    // Pieces: their byte ranges, a piece's end before its line break.
    std::size_t PieceCount() const { return pieces_; }
    qsizetype PieceStart(std::size_t piece) const;
    qsizetype PieceEnd(std::size_t piece) const;
    std::size_t PieceOf(qsizetype position) const;
    QString PieceText(std::size_t piece) const;
    // Positions within a piece: bytes against UTF-16 units of its text.
    int Utf16Offset(std::size_t piece, qsizetype position) const;
    qsizetype BytePosition(std::size_t piece, int offset) const;

    // Blocks: runs of whole pieces, of about BlockBytes or at most
    // BlockPieces pieces, which are all the document keeps of its cut: a
    // block's pieces are cut again from its start when asked for, so that a
    // text of a hundred million short lines takes no record per line, and a
    // change moves the blocks after it, not every piece.
    std::size_t BlockCount() const { return blocks_.size(); }
    std::size_t BlockOfPiece(std::size_t piece) const;
    std::size_t BlockFirstPiece(std::size_t block) const { return blocks_[block].firstPiece; }
    std::size_t BlockPieceCount(std::size_t block) const;
    // The starts of the block's pieces, valid until the next change or the
    // next call.
    const std::vector<qsizetype>& BlockPieceStarts(std::size_t block) const;
    // Calls `take` with the length of each of the block's pieces in turn,
    // its line break left out.
    template <typename Take>
    void ForEachPieceLength(std::size_t block, Take take) const
    {
        const std::vector<qsizetype>& starts = BlockPieceStarts(block);
        const qsizetype blockEnd = block + 1 < blocks_.size() ? blocks_[block + 1].start : Size();
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const qsizetype next = i + 1 < starts.size() ? starts[i + 1] : blockEnd;
            const bool last = i + 1 == starts.size() && block + 1 == blocks_.size();
            take((last || At(next - 1) != '\n' ? next : next - 2) - starts[i]);
        }
    }

    // The longest piece: a long line is laid out only around what is shown,
    // and wrapping a run without spaces costs the square of its length.
    static constexpr qsizetype MaxPieceBytes = 2048;
    static constexpr qsizetype BlockBytes = 4096;
    static constexpr std::size_t BlockPieces = 1024;

private:
    // A byte position and its offset as a screen reader counts characters.
    struct CharacterMark {
        qsizetype position = 0;
        qsizetype offset = 0;
    };
    struct Block {
        qsizetype start = 0;  // its first piece's
        std::size_t firstPiece = 0;
    };
    // A block's pieces as last cut, for the revision they were cut in.
    struct CutBlock {
        std::size_t block = static_cast<std::size_t>(-1);
        std::uint64_t revision = 0;
        std::vector<qsizetype> starts;
    };
    class BlockBuilder;

    // The start of the piece after the one at `start`, -1 for the last.
    qsizetype NextPieceStart(qsizetype start) const;
    // The first piece whose cut a change at `position` may move.
    std::size_t FirstPieceToCut(qsizetype position) const;
    std::size_t BlockAt(qsizetype position) const;
    qsizetype BlockEnd(std::size_t block) const;
    // Cuts the pieces from `first` on again after a change at `position`
    // that ended at `syncFrom` (before it) and moved what follows by `shift`,
    // until a cut meets an old one; `oldFirst` and `oldSync` are the starts
    // of the pieces of the blocks holding `first` and `syncFrom` before the
    // change. Fills the change's pieces and blocks.
    void CutPieces(std::size_t first, qsizetype position, qsizetype syncFrom, qsizetype shift,
                   const std::vector<qsizetype>& oldFirst, const std::vector<qsizetype>& oldSync, Change& change);
    // Apply's work, without the check of what must hold after it.
    Change Replace(qsizetype position, qsizetype length, QByteArray bytes, Step step, bool describe);
    // Applies an edit of the history and turns it into its opposite.
    Change Reverse(EditHistory::Edit& edit, bool describe);
    void CheckInvariants() const;

    GapBuffer bytes_;
    std::uint64_t revision_ = 1;
    std::vector<Block> blocks_{Block{}};
    std::size_t pieces_ = 1;
    // The blocks cut last: the view asks about a few places at a time.
    mutable std::array<CutBlock, 4> cut_;
    mutable std::size_t nextCut_ = 0;
    // The text's characters, -1 while not counted.
    mutable qsizetype characters_ = 0;
    mutable CharacterMark mark_;
    EditHistory history_;
};

}  // namespace lexitally
