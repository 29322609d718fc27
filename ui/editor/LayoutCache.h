#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "HeightMap.h"
#include "TextDocument.h"

namespace lexitally {

// How a text document is laid out at a width: the QTextLayouts of the pieces
// that have been shown or asked about, and a height map of measured and
// estimated rows, so that the cost follows what is on the screen, not the
// size of the text. Told of each change of the document, it keeps the
// layouts and heights the change does not touch, shifted, and estimates the
// new pieces. A layout is made on first use, and its measured height then
// replaces the estimate: that refines the height map, never what the view
// shows, whose top is a piece and a row in it.
class LayoutCache {
public:
    explicit LayoutCache(const TextDocument& document);

    // What the layouts depend on; a change lays everything out anew.
    void SetFont(const QFont& font);
    void SetWidth(int width);
    int Width() const { return width_; }
    int RowHeight() const { return rowHeight_; }

    // After the document changed as `change` says.
    void Changed(const TextDocument::Change& change);

    // The layout of `piece`; valid until the next change, SetComposition,
    // ClearComposition or Trim.
    const QTextLayout& Layout(std::size_t piece);
    // Drops the layouts used least lately when more than a screen's worth
    // are kept; the view calls it where no layout is held.
    void Trim();

    // A composition of an input method shown at `position`, with the formats
    // it gives (within the composition).
    void SetComposition(qsizetype position, const QString& text, const QList<QTextLayout::FormatRange>& formats);
    void ClearComposition();
    bool Composing() const { return !composition_.isEmpty(); }

    const HeightMap& Rows() const { return rows_; }
    // Characters laid out so far, a measure of the work done.
    std::int64_t LaidOutCharacters() const { return laidOut_; }

private:
    struct Entry {
        std::unique_ptr<QTextLayout> layout;
        std::uint64_t used = 0;
    };

    void Relayout();
    void Forget(std::size_t piece);

    const TextDocument& document_;
    QFont font_;
    int width_ = 1;
    int rowHeight_ = 1;
    int averageCharWidth_ = 1;
    HeightMap rows_;
    // By the start of their piece.
    std::unordered_map<qsizetype, Entry> layouts_;
    std::uint64_t uses_ = 0;
    std::int64_t laidOut_ = 0;
    qsizetype compositionPosition_ = 0;
    QString composition_;
    QList<QTextLayout::FormatRange> compositionFormats_;
};

}  // namespace lexitally
