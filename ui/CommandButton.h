#pragma once

#include <QPushButton>

namespace lexitally {

// A push button of the program's windows. Enter and Return press it while it
// has the focus, as Space does; it is never a default button, so Enter in
// another control (a new line in a text box) never reaches it.
class CommandButton : public QPushButton {
    Q_OBJECT

public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace lexitally
