#include "ResultsGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <climits>

#include "ResultsModel.h"

namespace lexitally {

ResultsGrid::ResultsGrid(QWidget* parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab moves on to the next control, as from every other one; the arrow
    // keys and Page Up/Down move within the grid.
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    verticalHeader()->hide();
    // Every row as high as the font wants, without measuring 200,000 rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultSectionSize(ColumnWidth);
    header->setMinimumSectionSize(ColumnWidth);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(verticalHeader()->defaultSectionSize());
    // Data rows alternate between the palette's Base and AlternateBase,
    // starting with Base.
    setAlternatingRowColors(true);
    StyleHeader();
}

QString ResultsGrid::SelectedText() const
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return {};
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    QString text;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            if (column > left)
                text += QLatin1Char('\t');
            const QModelIndex index = model()->index(row, column);
            if (selectionModel()->isSelected(index))
                text += index.data(ResultsModel::CellTextRole).toString();
        }
        text += QLatin1String("\r\n");
    }
    return text;
}

void ResultsGrid::StyleHeader()
{
    // The header row has its own colour, the same grid lines as the cells and,
    // beyond the last column, the grid's own background.
    const QColor lines = palette().color(QPalette::Mid);
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView { background-color: %3; }"
                       " QHeaderView::section { background-color: %1; color: black;"
                       " border: none; border-right: 1px solid %2; border-bottom: 1px solid %2;"
                       " padding-left: 2px; }")
            .arg(ResultsModel::HeaderColour.name(), lines.name(), palette().color(QPalette::Base).name()));
}

void ResultsGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // The grid takes its colours from the window it is placed in.
    if (event->type() == QEvent::PaletteChange)
        StyleHeader();
}

void ResultsGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(SelectedText());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace lexitally
