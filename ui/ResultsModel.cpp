/*
 * Answers a view's queries straight from the table, keeping no copy, so each call sees the table
 * as it then stands. Table row 0 supplies the captions and later rows the cells, decoded from
 * UTF-8 on request. Painting gets a shortened text, copying the whole one.
 */
#include "ResultsModel.h"

#include <limits>
#include <string_view>

#include "ResultsTable.h"

namespace lexitally {

namespace {

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The start of a cell up to ShownBytes, not cutting a character in two.
std::string_view ShownStart(std::string_view cell)
{
    if (cell.size() <= ResultsModel::ShownBytes)
        return cell;
    std::size_t end = ResultsModel::ShownBytes;
    // `cell[end]` is the first byte left out; while it is a continuation byte (10xxxxxx), the cut
    // moves back towards its character's start. A two-byte character at bytes 1023 and 1024 moves
    // the cut from 1024 to 1023.
    while (end > 0 && (static_cast<unsigned char>(cell[end]) & 0xC0) == 0x80)
        --end;
    return cell.substr(0, end);
}

}  // namespace

const QColor ResultsModel::HeaderColour(254, 244, 192);

ResultsModel::ResultsModel(ResultsTable& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // An empty table gives -1 here, which the clamp raises to 0; its upper bound keeps the cast to
    // int in range.
    const std::int64_t dataRows = table_.RowCount() - 1;
    return static_cast<int>(std::clamp<std::int64_t>(dataRows, 0, std::numeric_limits<int>::max()));
}

int ResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ResultsTable::ColCount; }

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const std::string_view cell = table_.Cell(index.column(), index.row() + 1);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return Utf8(ShownStart(cell));
    case CellTextRole:
        return Utf8(cell);
    default:
        return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ResultsTable::ColCount)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        // An empty table has no caption row to read.
        if (table_.RowCount() == 0)
            return QString();
        return Utf8(table_.Cell(section, 0));
    }
    case Qt::BackgroundRole:
        return HeaderColour;
    default:
        return {};
    }
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace lexitally
