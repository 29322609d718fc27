#pragma once

#include <QTableView>

namespace lexitally {

// The results grid: three fixed 110-pixel columns, the captions as a fixed
// header row in their own colour, data rows alternating between the palette's
// Base and AlternateBase (the window makes that the tooltip colour), no row
// numbers, cells that can be selected singly or as ranges but not edited. Ctrl+C copies the selected range as
// text, cells separated by TAB and rows by CR LF, for pasting elsewhere. Tab
// leaves the grid; the arrow keys and Page Up/Down move within it.
class ResultsGrid : public QTableView {
    Q_OBJECT

public:
    explicit ResultsGrid(QWidget* parent = nullptr);

    static constexpr int ColumnWidth = 110;

    // The selected range as text: the rectangle spanning the selection, with
    // unselected cells inside it left empty.
    QString SelectedText() const;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StyleHeader();
};

}  // namespace lexitally
