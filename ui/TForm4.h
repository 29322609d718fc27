#pragma once

#include "SecondaryWindow.h"

class QPlainTextEdit;
class QPushButton;

namespace lexitally {

// The Help window: how to use the program in three steps, in a text box the
// user may also type into.
class TForm4 : public SecondaryWindow {
    Q_OBJECT

public:
    // Registers itself as Form4; created hidden.
    TForm4();
    ~TForm4() override;

    QPlainTextEdit* const Memo1;
    QPushButton* const Button1;  // "OK"

    void Button1Click();
};

// The one Help window, set while it exists.
extern TForm4* Form4;

}  // namespace lexitally
