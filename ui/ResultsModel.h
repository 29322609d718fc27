#pragma once

#include <QAbstractTableModel>
#include <QColor>

namespace lexitally {

class ResultsTable;

// Shows the results table to a view without copying it: row 0, the captions,
// is the horizontal header; rows 1 and on are the model's rows 0 and on.
// Read-only. The view colours the cells (ResultsGrid).
class ResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ResultsModel(ResultsTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Around any change to the table's rows or cells.
    void TableWillChange() { beginResetModel(); }
    void TableChanged() { endResetModel(); }

    // The header row's background.
    static const QColor HeaderColour;

private:
    ResultsTable& table_;
};

}  // namespace lexitally
