#include "ResultsModel.h"

#include <limits>
#include <string_view>

#include "ResultsTable.h"

namespace lexitally {

const QColor ResultsModel::HeaderColour(254, 244, 192);

ResultsModel::ResultsModel(ResultsTable& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const std::int64_t dataRows = table_.RowCount() - 1;
    return static_cast<int>(std::clamp<std::int64_t>(dataRows, 0, std::numeric_limits<int>::max()));
}

int ResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ResultsTable::ColCount; }

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        const std::string_view cell = table_.Cell(index.column(), index.row() + 1);
        return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
    }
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
        if (table_.RowCount() == 0)
            return QString();
        const std::string_view caption = table_.Cell(section, 0);
        return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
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
