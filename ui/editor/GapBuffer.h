#pragma once

#include <QByteArray>

#include <string_view>
#include <utility>

namespace lexitally {

// Bytes kept with a gap where they were last changed, so that typing in a
// text of hundreds of MB moves only the bytes between two places edited, not
// everything after the edit. The text is whole in memory once asked for as
// one run, as the ranking reads it.
class GapBuffer {
public:
    qsizetype Size() const { return bytes_.size() - (gapEnd_ - gapStart_); }
    char At(qsizetype i) const { return bytes_.constData()[i < gapStart_ ? i : i + (gapEnd_ - gapStart_)]; }
    // The bytes [from, to) as at most two runs, split where the gap is.
    std::pair<std::string_view, std::string_view> Runs(qsizetype from, qsizetype to) const;
    QByteArray Copy(qsizetype from, qsizetype to) const;
    // The first `c` in [from, to), or the last; -1 when there is none.
    qsizetype IndexOf(char c, qsizetype from, qsizetype to) const;
    qsizetype LastIndexOf(char c, qsizetype from, qsizetype to) const;

    // [position, position + length) replaced by `bytes`.
    void Replace(qsizetype position, qsizetype length, QByteArray bytes);
    // The whole text as one run, valid until the next change: the gap moves
    // after the text, once.
    std::string_view Whole() const;

private:
    void MoveGap(qsizetype position) const;

    // [0, gapStart_) and [gapEnd_, size) hold the text. Moving the gap does
    // not change the text, so const readers may.
    mutable QByteArray bytes_;
    mutable qsizetype gapStart_ = 0;
    mutable qsizetype gapEnd_ = 0;
};

}  // namespace lexitally
