/*
 * Fills a bare window with a single label, whose position the layout manages and whose lifetime
 * the window owns.
 */
#include "PlaceholderWindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lexitally {

PlaceholderWindow::PlaceholderWindow(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Lexitally v2.0.4"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The main window is under construction."), this));
    resize(847, 573);
}

}  // namespace lexitally
