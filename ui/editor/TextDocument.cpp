#include "TextDocument.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "TextBoxBytes.h"
#include "Utf8Validator.h"

namespace lexitally {

TextDocument::TextDocument() = default;

QString TextDocument::Text(qsizetype from, qsizetype to) const
{
    from = std::clamp<qsizetype>(from, 0, bytes_.size());
    to = std::clamp<qsizetype>(to, from, bytes_.size());
    QString text = TextBoxBytes::ToUtf16(QByteArrayView(bytes_.constData() + from, to - from));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

bool TextDocument::IsBoundary(qsizetype position) const
{
    if (position <= 0 || position >= bytes_.size())
        return position == 0 || position == bytes_.size();
    return !TextBoxBytes::IsContinuation(bytes_[position]) && !(bytes_[position] == '\n' && bytes_[position - 1] == '\r');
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
        history_.Record(position, bytes.size(), bytes_.mid(position, length), step == Step::Typing);

    const qsizetype removedCharacters = Characters(position, position + length);
    if (bytes_.isEmpty())
        bytes_ = std::move(bytes);  // a first paste is not copied
    else
        bytes_.replace(position, length, bytes);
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
    return Apply(0, bytes_.size(), std::move(bytes), Step::Unrecorded, describe);
}

TextDocument::Change TextDocument::Undo(bool describe) { return Reverse(history_.Undo(), describe); }

TextDocument::Change TextDocument::Redo(bool describe) { return Reverse(history_.Redo(), describe); }

TextDocument::Change TextDocument::Reverse(EditHistory::Edit& edit, bool describe)
{
    // The edit turns into its opposite, to be applied the other way next.
    const qsizetype restored = edit.other.size();
    QByteArray now = bytes_.mid(edit.position, edit.length);
    Change change = Replace(edit.position, edit.length, std::exchange(edit.other, std::move(now)),
                            Step::Unrecorded, describe);
    edit.length = restored;
    edit.typing = false;
    CheckInvariants();
    return change;
}

// Offsets

qsizetype TextDocument::Characters(qsizetype from, qsizetype to) const
{
    const QByteArrayView range(bytes_.constData() + from, to - from);
    return TextBoxBytes::Utf16Length(range.data(), range.size()) - range.count('\n');
}

qsizetype TextDocument::CharacterOffset(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, bytes_.size());
    if (position == bytes_.size())
        return characters_;
    const CharacterMark mark = position < mark_.position - position ? CharacterMark() : mark_;
    const qsizetype offset = position >= mark.position ? mark.offset + Characters(mark.position, position)
                                                       : mark.offset - Characters(position, mark.position);
    mark_ = {position, offset};
    return offset;
}

qsizetype TextDocument::PositionOfCharacter(qsizetype offset) const
{
    const char* p = bytes_.constData();
    const CharacterMark from = offset >= mark_.offset ? mark_ : CharacterMark();
    qsizetype i = from.position;
    qsizetype units = from.offset;
    while (i < bytes_.size() && units < offset) {
        units += static_cast<unsigned char>(p[i]) >= 0xF0 ? 2 : 1;
        i += p[i] == '\r' ? 2 : 1;
        while (i < bytes_.size() && TextBoxBytes::IsContinuation(p[i]))
            ++i;
    }
    mark_ = {i, units};
    return i;
}

// Pieces

qsizetype TextDocument::PieceEnd(std::size_t piece) const
{
    if (piece + 1 >= pieceStarts_.size())
        return bytes_.size();
    const qsizetype next = pieceStarts_[piece + 1];
    return bytes_[next - 1] == '\n' ? next - 2 : next;
}

std::size_t TextDocument::PieceOf(qsizetype position) const
{
    const auto after = std::upper_bound(pieceStarts_.begin(), pieceStarts_.end(), position);
    return static_cast<std::size_t>(after - pieceStarts_.begin()) - 1;
}

QString TextDocument::PieceText(std::size_t piece) const
{
    const qsizetype start = pieceStarts_[piece];
    return TextBoxBytes::ToUtf16(QByteArrayView(bytes_.constData() + start, PieceEnd(piece) - start));
}

int TextDocument::Utf16Offset(std::size_t piece, qsizetype position) const
{
    const qsizetype start = pieceStarts_[piece];
    return static_cast<int>(TextBoxBytes::Utf16Length(bytes_.constData() + start, position - start));
}

qsizetype TextDocument::BytePosition(std::size_t piece, int offset) const
{
    const qsizetype end = PieceEnd(piece);
    const char* p = bytes_.constData();
    qsizetype i = pieceStarts_[piece];
    for (int units = 0; i < end && units < offset;) {
        units += static_cast<unsigned char>(p[i]) >= 0xF0 ? 2 : 1;
        ++i;
        while (i < end && TextBoxBytes::IsContinuation(p[i]))
            ++i;
    }
    return i;
}

qsizetype TextDocument::NextPieceStart(qsizetype start) const
{
    const qsizetype left = bytes_.size() - start;
    const char* p = bytes_.constData() + start;
    // Within a piece's reach, the line's end (the LF of its CR LF).
    const auto* lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(std::min(left, MaxPieceBytes + 2))));
    if (lf != nullptr)
        return lf - bytes_.constData() + 1;
    if (left <= MaxPieceBytes + 2)
        return -1;  // the last piece
    // A long line: cut after its last space or tab within reach, as wrapping
    // would, or else between two characters.
    for (qsizetype i = MaxPieceBytes - 1; i > 0; --i) {
        if (p[i] == ' ' || p[i] == '\t')
            return start + i + 1;
    }
    qsizetype cut = MaxPieceBytes;
    while (cut > 1 && TextBoxBytes::IsContinuation(p[cut]))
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
    const auto* lf = static_cast<const char*>(
        ::memrchr(bytes_.constData() + reachStart, '\n', static_cast<std::size_t>(back - reachStart)));
    return PieceOf(lf != nullptr ? lf - bytes_.constData() + 1 : reachStart);
}

void TextDocument::CutPieces(std::size_t first, qsizetype syncFrom, qsizetype shift, Change& change)
{
    const std::size_t end = pieceStarts_.size();
    // Old piece starts past the change, where the new cuts may meet the old.
    std::size_t candidate =
        static_cast<std::size_t>(std::upper_bound(pieceStarts_.begin() + static_cast<std::ptrdiff_t>(first),
                                                  pieceStarts_.end(), syncFrom) -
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
    const std::string_view bytes = Bytes();
    assert(Utf8Validator::IsValid(bytes, true));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        assert(bytes[i] != '\r' || (i + 1 < bytes.size() && bytes[i + 1] == '\n'));
        assert(bytes[i] != '\n' || (i > 0 && bytes[i - 1] == '\r'));
    }
    assert(!pieceStarts_.empty() && pieceStarts_.front() == 0);
    for (std::size_t i = 1; i < pieceStarts_.size(); ++i) {
        assert(pieceStarts_[i - 1] < pieceStarts_[i] && pieceStarts_[i] <= bytes_.size());
        assert(IsBoundary(pieceStarts_[i]));
    }
    for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos; lf = bytes.find('\n', lf + 1))
        assert(std::binary_search(pieceStarts_.begin(), pieceStarts_.end(), static_cast<qsizetype>(lf + 1)));
    assert(characters_ == Characters(0, bytes_.size()));
    assert(history_.FitsWithin(bytes_.size()));
#endif
}

}  // namespace lexitally
