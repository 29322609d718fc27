#include "CommandButton.h"

#include <QKeyEvent>

namespace lexitally {

CommandButton::CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // Qt lets Enter press only a default or auto-default button; either kind
    // would make Enter in the other controls press a button too.
    setAutoDefault(false);
    setDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Held down, the key presses the button once, as Space does.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace lexitally
