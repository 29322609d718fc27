/*
 * Makes the Qt layout of a piece when it is first asked for, and hands its line count to the
 * height map. Layouts are keyed by the byte where their piece starts, so Changed must run after
 * each change of the document, before a layout is looked up, to move the keys. Dropping a layout
 * leaves its measured height in the map until the piece is laid out again or everything is
 * estimated anew.
 */
#include "LayoutCache.h"

#include <QFontMetrics>
#include <QTextOption>

#include <algorithm>
#include <cassert>
#include <limits>

namespace lexitally {

namespace {

// How many laid-out pieces are kept; the screen never shows that many.
constexpr std::size_t KeptLayouts = 256;

}  // namespace

LayoutCache::LayoutCache(const TextDocument& document) : document_(document), rows_(document) { Relayout(); }

void LayoutCache::SetFont(const QFont& font)
{
    font_ = font;
    const QFontMetrics metrics(font_);
    // Kept at 1 or more, since the average width is a divisor in Relayout.
    rowHeight_ = std::max(1, metrics.height());
    averageCharWidth_ = std::max(1, metrics.averageCharWidth());
    Relayout();
}

void LayoutCache::SetWidth(int width)
{
    width = std::max(1, width);
    if (width == width_)
        return;
    width_ = width;
    Relayout();
}

void LayoutCache::Relayout()
{
    layouts_.clear();
    rows_.Reestimate(std::max(1, width_ / averageCharWidth_));
}

void LayoutCache::Changed(const TextDocument::Change& change)
{
    // The pieces before the change are as they were; those after it kept
    // their cuts, moved by the change.
    const qsizetype shift = change.inserted - change.removed;
    const std::size_t after = change.firstPiece + change.insertedPieces;
    const qsizetype from = document_.PieceStart(change.firstPiece);
    // The keys are still old starts, so the new start is moved back: if 10 bytes became 4, the
    // shift is -6, and a piece now at 94 is found under 100. With no piece after the change, no
    // key reaches the limit.
    const qsizetype keptFrom =
        after < document_.PieceCount() ? document_.PieceStart(after) - shift : std::numeric_limits<qsizetype>::max();
    // A second map, because a shifted key could meet one not yet moved.
    std::unordered_map<qsizetype, Entry> kept;
    kept.reserve(layouts_.size());
    for (auto& [start, entry] : layouts_) {
        if (start < from)
            kept.emplace(start, std::move(entry));
        else if (start >= keptFrom)
            kept.emplace(start + shift, std::move(entry));
    }
    layouts_ = std::move(kept);
    rows_.Changed(change);
}

const QTextLayout& LayoutCache::Layout(std::size_t piece)
{
    const qsizetype start = document_.PieceStart(piece);
    if (const auto found = layouts_.find(start); found != layouts_.end()) {
        found->second.used = ++uses_;
        // A kept layout's piece keeps its measured height through changes.
        assert(rows_.Measured(piece));
        return *found->second.layout;
    }
    auto layout = std::make_unique<QTextLayout>(document_.PieceText(piece), font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A line runs the way its first strong character does, and a line that
    // runs right to left stands at the right edge.
    const bool rightToLeft = layout->text().isRightToLeft();
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    // The composition is not in the document, so it is put into the layout alone, and its formats
    // move with it: a range starting at 2 in a composition at 5 starts at 7.
    if (Composing() && document_.PieceOf(compositionPosition_) == piece) {
        const int at = document_.Utf16Offset(piece, compositionPosition_);
        layout->setPreeditArea(at, composition_);
        QList<QTextLayout::FormatRange> formats = compositionFormats_;
        for (QTextLayout::FormatRange& range : formats)
            range.start += at;
        layout->setFormats(formats);
    }
    int rows = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width_);
        // Lines stand at multiples of rowHeight_, not of their own heights, so that rows can be
        // turned into pixels by multiplying.
        line.setPosition(QPointF(0, rows * rowHeight_));
        ++rows;
    }
    layout->endLayout();
    laidOut_ += layout->text().size();
    rows_.SetMeasured(piece, std::max(rows, 1));
    return *layouts_.emplace(start, Entry{std::move(layout), ++uses_}).first->second.layout;
}

void LayoutCache::Trim()
{
    if (layouts_.size() <= KeptLayouts)
        return;
    // The half used most lately stays.
    std::vector<std::uint64_t> uses;
    uses.reserve(layouts_.size());
    for (const auto& [start, entry] : layouts_)
        uses.push_back(entry.used);
    const auto middle = uses.begin() + static_cast<std::ptrdiff_t>(KeptLayouts / 2);
    // Use numbers are distinct, so the one at index 128 in descending order leaves 129 layouts: it
    // and the 128 used later.
    std::nth_element(uses.begin(), middle, uses.end(), std::greater<>());
    const std::uint64_t oldestKept = *middle;
    std::erase_if(layouts_, [oldestKept](const auto& item) { return item.second.used < oldestKept; });
}

void LayoutCache::Forget(std::size_t piece) { layouts_.erase(document_.PieceStart(piece)); }

void LayoutCache::SetComposition(qsizetype position, const QString& text,
                                 const QList<QTextLayout::FormatRange>& formats)
{
    // The piece that showed the old composition is dropped before its position is overwritten;
    // otherwise its layout would go on showing that text.
    if (Composing())
        Forget(document_.PieceOf(compositionPosition_));
    compositionPosition_ = position;
    composition_ = text;
    compositionFormats_ = formats;
    Forget(document_.PieceOf(position));
}

void LayoutCache::ClearComposition()
{
    if (!Composing())
        return;
    // Changed does not shift compositionPosition_, so a composition has to be cleared before the
    // text changes, while the position still finds its piece.
    Forget(document_.PieceOf(compositionPosition_));
    composition_.clear();
    compositionFormats_.clear();
}

}  // namespace lexitally
