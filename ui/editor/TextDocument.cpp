#include "TextDocument.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "TextBoxBytes.h"
#include "Utf8Validator.h"

namespace lexitally {

TextDocument::TextDocument() = default;

namespace {

// The gap stands between two characters, and never between CR and LF, so
// each run of bytes on either side of it is text of its own.
QString Utf16Of(std::pair<std::string_view, std::string_view> runs)
{
    QString text = TextBoxBytes::ToUtf16(QByteArrayView(runs.first.data(), static_cast<qsizetype>(runs.first.size())));
    if (!runs.second.empty())
        text += TextBoxBytes::ToUtf16(QByteArrayView(runs.second.data(), static_cast<qsizetype>(runs.second.size())));
    return text;
}

qsizetype Utf16LengthOf(std::pair<std::string_view, std::string_view> runs)
{
    return TextBoxBytes::Utf16Length(runs.first.data(), static_cast<qsizetype>(runs.first.size())) +
           TextBoxBytes::Utf16Length(runs.second.data(), static_cast<qsizetype>(runs.second.size()));
}

}  // namespace

QString TextDocument::Text(qsizetype from, qsizetype to) const
{
    from = std::clamp<qsizetype>(from, 0, Size());
    to = std::clamp<qsizetype>(to, from, Size());
    QString text = Utf16Of(bytes_.Runs(from, to));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

bool TextDocument::IsBoundary(qsizetype position) const
{
    if (position <= 0 || position >= Size())
        return position == 0 || position == Size();
    return !TextBoxBytes::IsContinuation(At(position)) && !(At(position) == '\n' && At(position - 1) == '\r');
}

qsizetype TextDocument::BoundaryAtOrBefore(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, Size());
    while (!IsBoundary(position))
        --position;
    return position;
}

qsizetype TextDocument::LineStart(qsizetype position) const { return bytes_.LastIndexOf('\n', 0, position) + 1; }

qsizetype TextDocument::LineEnd(qsizetype position) const
{
    const qsizetype end = bytes_.IndexOf('\r', position, Size());
    return end < 0 ? Size() : end;
}

TextDocument::Change TextDocument::Apply(qsizetype position, qsizetype length, QByteArray bytes, Step step,
                                         bool describe)
{
    Change change = Replace(position, length, std::move(bytes), step, describe);
    CheckInvariants();
    return change;
}

TextDocument::Change TextDocument::Replace(qsizetype position, qsizetype length, QByteArray bytes, Step step,
                                           bool describe)
{
    assert(IsBoundary(position) && IsBoundary(position + length));
    Change change;
    change.position = position;
    change.removed = length;
    change.inserted = bytes.size();
    if (describe)
        change.removedText = Text(position, position + length);
    if (step != Step::Unrecorded)
        history_.Record(position, bytes.size(), bytes_.Copy(position, position + length), step == Step::Typing);

    // The count is kept at the cost of the change while a screen reader is
    // told of changes, and counted again when next asked for otherwise: a
    // paste of megabytes is not counted for nobody.
    const qsizetype removedCharacters = describe && characters_ >= 0 ? Characters(position, position + length) : 0;
    // Pieces before the change stay; from the first whose cut the change may
    // move the text is cut again until a cut meets an old piece start past
    // the change. The old cut is read before the bytes change.
    const std::size_t first = FirstPieceToCut(position);
    const std::vector<qsizetype> oldFirst = BlockPieceStarts(BlockOfPiece(first));
    const std::vector<qsizetype> oldSync = BlockPieceStarts(BlockAt(position + length));
    bytes_.Replace(position, length, std::move(bytes));
    ++revision_;
    characters_ = describe && characters_ >= 0
                      ? characters_ + Characters(position, position + change.inserted) - removedCharacters
                      : -1;
    if (mark_.position > position)
        mark_ = {};
    CutPieces(first, position, position + length, change.inserted - length, oldFirst, oldSync, change);
    return change;
}

TextDocument::Change TextDocument::Reset(QByteArray bytes, bool describe)
{
    history_.Clear();
    return Apply(0, Size(), std::move(bytes), Step::Unrecorded, describe);
}

TextDocument::Change TextDocument::Undo(bool describe) { return Reverse(history_.Undo(), describe); }

TextDocument::Change TextDocument::Redo(bool describe) { return Reverse(history_.Redo(), describe); }

TextDocument::Change TextDocument::Reverse(EditHistory::Edit& edit, bool describe)
{
    // The edit turns into its opposite, to be applied the other way next.
    const qsizetype restored = edit.other.size();
    QByteArray now = bytes_.Copy(edit.position, edit.position + edit.length);
    Change change =
        Replace(edit.position, edit.length, std::exchange(edit.other, std::move(now)), Step::Unrecorded, describe);
    edit.length = restored;
    edit.typing = false;
    CheckInvariants();
    return change;
}

// Offsets

qsizetype TextDocument::Characters(qsizetype from, qsizetype to) const
{
    const auto [first, second] = bytes_.Runs(from, to);
    return TextBoxBytes::Characters(first.data(), static_cast<qsizetype>(first.size())) +
           TextBoxBytes::Characters(second.data(), static_cast<qsizetype>(second.size()));
}

qsizetype TextDocument::CharacterOffset(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, Size());
    if (position == Size())
        return CharacterCount();
    const CharacterMark mark = position < mark_.position - position ? CharacterMark() : mark_;
    const qsizetype offset = position >= mark.position ? mark.offset + Characters(mark.position, position)
                                                       : mark.offset - Characters(position, mark.position);
    mark_ = {position, offset};
    return offset;
}

qsizetype TextDocument::PositionOfCharacter(qsizetype offset) const
{
    const CharacterMark from = offset >= mark_.offset ? mark_ : CharacterMark();
    const qsizetype size = Size();
    qsizetype i = from.position;
    qsizetype units = from.offset;
    while (i < size && units < offset) {
        const char c = At(i);
        units += static_cast<unsigned char>(c) >= 0xF0 ? 2 : 1;
        i += c == '\r' ? 2 : 1;
        while (i < size && TextBoxBytes::IsContinuation(At(i)))
            ++i;
    }
    mark_ = {i, units};
    return i;
}

// Pieces

qsizetype TextDocument::PieceEnd(std::size_t piece) const
{
    if (piece + 1 >= pieces_)
        return Size();
    const qsizetype next = PieceStart(piece + 1);
    return At(next - 1) == '\n' ? next - 2 : next;
}

qsizetype TextDocument::PieceStart(std::size_t piece) const
{
    const std::size_t block = BlockOfPiece(piece);
    return BlockPieceStarts(block)[piece - blocks_[block].firstPiece];
}

std::size_t TextDocument::PieceOf(qsizetype position) const
{
    const std::size_t block = BlockAt(position);
    const std::vector<qsizetype>& starts = BlockPieceStarts(block);
    const auto after = std::upper_bound(starts.begin(), starts.end(), position);
    return blocks_[block].firstPiece + static_cast<std::size_t>(after - starts.begin()) - 1;
}

std::size_t TextDocument::BlockOfPiece(std::size_t piece) const
{
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), piece,
                                        [](std::size_t p, const Block& block) { return p < block.firstPiece; });
    return static_cast<std::size_t>(after - blocks_.begin()) - 1;
}

std::size_t TextDocument::BlockAt(qsizetype position) const
{
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), position,
                                        [](qsizetype p, const Block& block) { return p < block.start; });
    return static_cast<std::size_t>(after - blocks_.begin()) - 1;
}

std::size_t TextDocument::BlockPieceCount(std::size_t block) const
{
    return (block + 1 < blocks_.size() ? blocks_[block + 1].firstPiece : pieces_) - blocks_[block].firstPiece;
}

qsizetype TextDocument::BlockEnd(std::size_t block) const
{
    return block + 1 < blocks_.size() ? blocks_[block + 1].start : -1;
}

const std::vector<qsizetype>& TextDocument::BlockPieceStarts(std::size_t block) const
{
    for (const CutBlock& cut : cut_) {
        if (cut.block == block && cut.revision == revision_)
            return cut.starts;
    }
    CutBlock& cut = cut_[nextCut_];
    nextCut_ = (nextCut_ + 1) % cut_.size();
    cut.block = block;
    cut.revision = revision_;
    cut.starts.clear();
    // Cut from the block's start, as it was cut when the block was made.
    const qsizetype end = BlockEnd(block);
    for (qsizetype start = blocks_[block].start; start >= 0 && start != end; start = NextPieceStart(start))
        cut.starts.push_back(start);
    return cut.starts;
}

QString TextDocument::PieceText(std::size_t piece) const
{
    return Utf16Of(bytes_.Runs(PieceStart(piece), PieceEnd(piece)));
}

int TextDocument::Utf16Offset(std::size_t piece, qsizetype position) const
{
    return static_cast<int>(Utf16LengthOf(bytes_.Runs(PieceStart(piece), position)));
}

qsizetype TextDocument::BytePosition(std::size_t piece, int offset) const
{
    const qsizetype end = PieceEnd(piece);
    qsizetype i = PieceStart(piece);
    for (int units = 0; i < end && units < offset;) {
        units += static_cast<unsigned char>(At(i)) >= 0xF0 ? 2 : 1;
        ++i;
        while (i < end && TextBoxBytes::IsContinuation(At(i)))
            ++i;
    }
    return i;
}

qsizetype TextDocument::NextPieceStart(qsizetype start) const
{
    const qsizetype left = Size() - start;
    // Within a piece's reach, the line's end (the LF of its CR LF).
    const qsizetype lf = bytes_.IndexOf('\n', start, start + std::min(left, MaxPieceBytes + 2));
    if (lf >= 0)
        return lf + 1;
    if (left <= MaxPieceBytes + 2)
        return -1;  // the last piece
    // A long line: cut after its last space or tab within reach, as wrapping
    // would, or else between two characters.
    const qsizetype space = std::max(bytes_.LastIndexOf(' ', start + 1, start + MaxPieceBytes),
                                     bytes_.LastIndexOf('\t', start + 1, start + MaxPieceBytes));
    if (space >= 0)
        return space + 1;
    qsizetype cut = MaxPieceBytes;
    while (cut > 1 && TextBoxBytes::IsContinuation(At(start + cut)))
        --cut;
    return start + cut;
}

std::size_t TextDocument::FirstPieceToCut(qsizetype position) const
{
    // A piece's cut depends on the bytes within a piece's reach of its
    // start, as NextPieceStart reads them, and never on those before the
    // line's start: a change at `position` moves the cuts of the pieces that
    // start at most that far before it on its line.
    const qsizetype back = std::max<qsizetype>(position - 1, 0);
    const qsizetype reachStart = std::max<qsizetype>(back - (MaxPieceBytes + 2), 0);
    const qsizetype lf = bytes_.LastIndexOf('\n', reachStart, back);
    return PieceOf(lf >= 0 ? lf + 1 : reachStart);
}

// Groups a run of pieces into blocks as they come.
class TextDocument::BlockBuilder {
public:
    BlockBuilder(std::vector<Block>& blocks, std::size_t firstPiece) : blocks_(blocks), piece_(firstPiece) {}

    void Add(qsizetype start)
    {
        if (count_ == 0 || count_ >= BlockPieces || start - blocks_.back().start >= BlockBytes) {
            blocks_.push_back({start, piece_});
            count_ = 0;
        }
        ++count_;
        ++piece_;
    }
    std::size_t NextPiece() const { return piece_; }

private:
    std::vector<Block>& blocks_;
    std::size_t piece_;
    std::size_t count_ = 0;
};

void TextDocument::CutPieces(std::size_t first, qsizetype position, qsizetype syncFrom, qsizetype shift,
                             const std::vector<qsizetype>& oldFirst, const std::vector<qsizetype>& oldSync,
                             Change& change)
{
    const std::size_t firstBlock = BlockOfPiece(first);
    const std::size_t syncBlock = BlockAt(syncFrom);
    const std::size_t oldPieces = pieces_;
    // Where the new cut may meet the old past the change: the old pieces of
    // the block the change ends in, then the starts of the blocks after it.
    std::size_t candidate =
        static_cast<std::size_t>(std::upper_bound(oldSync.begin(), oldSync.end(), syncFrom) - oldSync.begin());
    std::size_t nextBlock = syncBlock + 1;
    // The old piece met, and the first old block kept whole.
    std::size_t kept = oldPieces;
    std::size_t keptBlock = blocks_.size();

    std::vector<Block> built;
    BlockBuilder builder(built, blocks_[firstBlock].firstPiece);
    // The block's pieces before the first to cut stay as they were.
    for (std::size_t i = 0; i < first - blocks_[firstBlock].firstPiece; ++i)
        builder.Add(oldFirst[i]);
    std::size_t inserted = 0;
    // The pieces cut anew that end before the change where they ended: they
    // are as they were, and the change leaves them out.
    std::size_t unchanged = 0;
    bool leading = true;
    for (qsizetype start = oldFirst[first - blocks_[firstBlock].firstPiece];;) {
        builder.Add(start);
        ++inserted;
        start = NextPieceStart(start);
        if (start < 0)
            break;
        const std::size_t old = first - blocks_[firstBlock].firstPiece + inserted;
        leading = leading && start <= position && old < oldFirst.size() && oldFirst[old] == start;
        if (leading)
            ++unchanged;
        while (candidate < oldSync.size() && oldSync[candidate] + shift < start)
            ++candidate;
        if (candidate < oldSync.size() && oldSync[candidate] + shift == start) {
            // Met inside the block the change ended in: the rest of that
            // block goes into the blocks built, moved.
            kept = blocks_[syncBlock].firstPiece + candidate;
            for (std::size_t i = candidate; i < oldSync.size(); ++i)
                builder.Add(oldSync[i] + shift);
            keptBlock = syncBlock + 1;
            break;
        }
        if (candidate >= oldSync.size()) {
            while (nextBlock < blocks_.size() && blocks_[nextBlock].start + shift < start)
                ++nextBlock;
            if (nextBlock < blocks_.size() && blocks_[nextBlock].start + shift == start) {
                kept = blocks_[nextBlock].firstPiece;
                keptBlock = nextBlock;
                break;
            }
        }
    }
    change.firstPiece = first + unchanged;
    change.removedPieces = kept - first - unchanged;
    change.insertedPieces = inserted - unchanged;
    change.firstBlock = firstBlock;
    change.removedBlocks = keptBlock - firstBlock;
    change.insertedBlocks = built.size();

    const std::ptrdiff_t pieceShift = static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(kept - first);
    for (std::size_t i = keptBlock; i < blocks_.size(); ++i) {
        blocks_[i].start += shift;
        blocks_[i].firstPiece =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(blocks_[i].firstPiece) + pieceShift);
    }
    const auto at = blocks_.begin() + static_cast<std::ptrdiff_t>(firstBlock);
    blocks_.erase(at, blocks_.begin() + static_cast<std::ptrdiff_t>(keptBlock));
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(firstBlock), built.begin(), built.end());
    pieces_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(oldPieces) + pieceShift);
}

void TextDocument::CheckInvariants() const
{
#ifndef NDEBUG
    // Read where the bytes are, so that the check does not move the gap.
    const qsizetype size = Size();
    const auto [before, after] = bytes_.Runs(0, size);
    assert(Utf8Validator::IsValid(before, true) && Utf8Validator::IsValid(after, true));
    for (qsizetype i = 0; i < size; ++i) {
        assert(At(i) != '\r' || (i + 1 < size && At(i + 1) == '\n'));
        assert(At(i) != '\n' || (i > 0 && At(i - 1) == '\r'));
    }
    // The blocks, and the pieces cut afresh from the start of the text.
    assert(!blocks_.empty() && blocks_.front().start == 0 && blocks_.front().firstPiece == 0);
    std::vector<qsizetype> starts;
    for (qsizetype start = 0; start >= 0; start = NextPieceStart(start))
        starts.push_back(start);
    assert(starts.size() == pieces_);
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
        assert(blocks_[block].firstPiece < pieces_ && starts[blocks_[block].firstPiece] == blocks_[block].start);
        assert(block == 0 || blocks_[block - 1].firstPiece < blocks_[block].firstPiece);
    }
    for (qsizetype lf = bytes_.IndexOf('\n', 0, size); lf >= 0; lf = bytes_.IndexOf('\n', lf + 1, size))
        assert(std::binary_search(starts.begin(), starts.end(), lf + 1));
    assert(characters_ < 0 || characters_ == Characters(0, size));
    assert(history_.FitsWithin(size));
#endif
}

}  // namespace lexitally
