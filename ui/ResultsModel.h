#pragma once

#include <QAbstractTableModel>
#include <QColor>

#include <cstddef>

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
    // A cell's whole text, for copying; the display role holds only as much
    // of its start as a cell can show.
    static constexpr int CellTextRole = Qt::UserRole;
    // The most UTF-8 bytes of a cell the display role holds: far more than a
    // column shows, and few enough that eliding a word of megabytes does not
    // shape all of it on every paint.
    static constexpr std::size_t ShownBytes = 1024;

private:
    ResultsTable& table_;
};

}  // namespace lexitally
