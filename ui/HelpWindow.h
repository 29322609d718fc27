#pragma once

#include "SecondaryWindow.h"

class QPlainTextEdit;
class QPushButton;

namespace lexitally {

// The Help window: how to use the program in three steps, in a text box the
// user may also type into.
class HelpWindow : public SecondaryWindow {
    Q_OBJECT

public:
    // Created hidden.
    HelpWindow();

private:
    QPlainTextEdit* const helpText_;
    QPushButton* const okButton_;
};

}  // namespace lexitally
