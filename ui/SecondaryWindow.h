#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

namespace lexitally {

// A window that lives as long as the program but is visible only on request:
// the Help and About windows. Closing it (its own button, the title bar, Alt+F4)
// only hides it, so its contents survive, and never ends the program. Its
// controls sit at fixed positions, so resizing the window only shows more of
// its background.
class SecondaryWindow : public QWidget {
    Q_OBJECT

public:
    // Makes the window visible and brings it to the front, without waiting for
    // it to close. A hidden window first moves to the centre of the whole virtual
    // desktop; a window that is already visible keeps its place.
    void ShowAndRaise();

    // Where a window whose frame has the given size is placed: centred on the
    // desktop, each coordinate halved in whole pixels and never left of or
    // above the desktop's origin.
    static QPoint CentredOnDesktop(QSize frameSize);

    // Makes the window belong to `owner` (or to no window, for null): the
    // window system keeps it above its owner and gives it no taskbar entry of
    // its own. It stays a modeless window with its own title bar buttons, and
    // hidden until shown. The owner must hand it back (BelongTo(nullptr)) before it is
    // destroyed, as the window's lifetime remains its maker's.
    void BelongTo(QWidget* owner);

protected:
    SecondaryWindow(const QString& caption, QSize clientSize, QColor background);

    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Set while the window is shown centred by its client size alone because
    // the window system had not yet told the size of its frame.
    bool centreOnceFramed_ = false;
};

}  // namespace lexitally
