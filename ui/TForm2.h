#pragma once

#include "SecondaryWindow.h"

class QLabel;
class QPushButton;

namespace lexitally {

// The About window: product name and version, the program's icon, the maker's
// notice and web address.
class TForm2 : public SecondaryWindow {
    Q_OBJECT

public:
    // Registers itself as Form2; created hidden.
    TForm2();
    ~TForm2() override;

    QLabel* const Image1;  // the program's icon, 32 x 32, unscaled
    QLabel* const Label1;  // product name and version
    QLabel* const Label5;  // maker's notice
    QPushButton* const Button1;  // "OK"
    QLabel* const Label4;  // maker's web address

    void Button1Click();
};

// The one About window, set while it exists.
extern TForm2* Form2;

}  // namespace lexitally
