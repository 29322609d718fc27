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

    const qsizetype removedCharacters = Characters(position, position + length);
    bytes_.Replace(position, length, std::move(bytes));
    ++revision_;
    characters_ += Characters(position, position + change.inserted) - removedCharacters;
    if (mark_.position > position)
        mark_ = {};

    // Pieces before the change stay; from the first whose cut the change may
    // move the text is cut again until a cut meets an old piece start past
    // the change.
    CutPieces(FirstPieceToCut(position), position + length, change.inserted - length, change);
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
    const auto runs = bytes_.Runs(from, to);
    const auto lineBreaks = std::count(runs.first.begin(), runs.first.end(), '\n') +
                            std::count(runs.second.begin(), runs.second.end(), '\n');
    return Utf16LengthOf(runs) - lineBreaks;
}

qsizetype TextDocument::CharacterOffset(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, Size());
    if (position == Size())
        return characters_;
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
    if (piece + 1 >= pieceStarts_.size())
        return Size();
    const qsizetype next = pieceStarts_[piece + 1];
    return At(next - 1) == '\n' ? next - 2 : next;
}

std::size_t TextDocument::PieceOf(qsizetype position) const
{
    const auto after = std::upper_bound(pieceStarts_.begin(), pieceStarts_.end(), position);
    return static_cast<std::size_t>(after - pieceStarts_.begin()) - 1;
}

QString TextDocument::PieceText(std::size_t piece) const
{
    return Utf16Of(bytes_.Runs(pieceStarts_[piece], PieceEnd(piece)));
}

int TextDocument::Utf16Offset(std::size_t piece, qsizetype position) const
{
    return static_cast<int>(Utf16LengthOf(bytes_.Runs(pieceStarts_[piece], position)));
}

qsizetype TextDocument::BytePosition(std::size_t piece, int offset) const
{
    const qsizetype end = PieceEnd(piece);
    qsizetype i = pieceStarts_[piece];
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
    for (qsizetype i = MaxPieceBytes - 1; i > 0; --i) {
        const char c = At(start + i);
        if (c == ' ' || c == '\t')
            return start + i + 1;
    }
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

void TextDocument::CutPieces(std::size_t first, qsizetype syncFrom, qsizetype shift, Change& change)
{
    const std::size_t end = pieceStarts_.size();
    // Old piece starts past the change, where the new cuts may meet the old.
    std::size_t candidate = static_cast<std::size_t>(
        std::upper_bound(pieceStarts_.begin() + static_cast<std::ptrdiff_t>(first), pieceStarts_.end(), syncFrom) -
        pieceStarts_.begin());
    std::size_t kept = end;
    std::vector<qsizetype> starts;
    for (qsizetype start = pieceStarts_[first];;) {
        starts.push_back(start);
        start = NextPieceStart(start);
        if (start < 0)
            break;
        while (candidate < end && pieceStarts_[candidate] + shift < start)
            ++candidate;
        if (candidate < end && pieceStarts_[candidate] + shift == start) {
            kept = candidate;
            break;
        }
    }
    for (std::size_t i = kept; i < end; ++i)
        pieceStarts_[i] += shift;
    const auto at = pieceStarts_.begin() + static_cast<std::ptrdiff_t>(first);
    pieceStarts_.erase(at, pieceStarts_.begin() + static_cast<std::ptrdiff_t>(kept));
    pieceStarts_.insert(pieceStarts_.begin() + static_cast<std::ptrdiff_t>(first), starts.begin(), starts.end());
    change.firstPiece = first;
    change.removedPieces = kept - first;
    change.insertedPieces = starts.size();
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
    assert(!pieceStarts_.empty() && pieceStarts_.front() == 0);
    for (std::size_t i = 1; i < pieceStarts_.size(); ++i) {
        assert(pieceStarts_[i - 1] < pieceStarts_[i] && pieceStarts_[i] <= size);
        assert(IsBoundary(pieceStarts_[i]));
    }
    for (qsizetype lf = bytes_.IndexOf('\n', 0, size); lf >= 0; lf = bytes_.IndexOf('\n', lf + 1, size))
        assert(std::binary_search(pieceStarts_.begin(), pieceStarts_.end(), lf + 1));
    assert(characters_ == Characters(0, size));
    assert(history_.FitsWithin(size));
#endif
}

}  // namespace lexitally
