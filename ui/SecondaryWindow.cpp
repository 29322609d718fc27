#include "SecondaryWindow.h"

#include "LightWindowPalette.h"
#include "ProgramIcon.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QMoveEvent>
#include <QRect>
#include <QScreen>

#include <algorithm>

namespace lexitally {

SecondaryWindow::SecondaryWindow(const QString& caption, QSize clientSize, QColor background)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setWindowIcon(ProgramIcon());
    resize(clientSize);

    // Hidden, not destroyed, on close; and the program's lifetime belongs to the
    // main window alone, so closing this one must never count as closing the last.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);

    // The background is a fixed light colour, so the text and controls on it
    // stay light-themed even under a dark desktop theme.
    setPalette(LightWindowPalette(background));
    setAutoFillBackground(true);
}

QPoint SecondaryWindow::CentredOnDesktop(QSize frameSize)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {0, 0};
    const QRect desktop = screen->virtualGeometry();
    return {desktop.left() + std::max(0, (desktop.width() - frameSize.width()) / 2),
            desktop.top() + std::max(0, (desktop.height() - frameSize.height()) / 2)};
}

void SecondaryWindow::BelongTo(QWidget* owner)
{
    // A child window is transient for its owner's native window. Only as a
    // dialog is it marked so on X11 as well (WM_TRANSIENT_FOR), which is what
    // keeps it above its owner and off the taskbar there; it stays modeless,
    // with its title bar buttons, since it is no QDialog.
    const Qt::WindowFlags buttons = windowFlags() & ~Qt::WindowType_Mask;
    setParent(owner, buttons | (owner != nullptr ? Qt::Dialog : Qt::Window));
}

void SecondaryWindow::ShowAndRaise()
{
    if (!isVisible()) {
        // Once the window has been on screen, frameGeometry() includes the title
        // bar and borders; before that it is the client area alone, and the
        // window is centred again as soon as its frame is known (moveEvent).
        const QSize frame = frameGeometry().size();
        centreOnceFramed_ = (frame == size());
        move(CentredOnDesktop(frame));
        show();
    } else if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    raise();
    activateWindow();
}

void SecondaryWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A window manager that adds a title bar moves the client area down and
    // right when it frames the window; that is the moment the frame is known.
    if (centreOnceFramed_ && frameGeometry().size() != size()) {
        centreOnceFramed_ = false;
        move(CentredOnDesktop(frameGeometry().size()));
    }
}

void SecondaryWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        centreOnceFramed_ = false;
}

}  // namespace lexitally
