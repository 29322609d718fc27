#pragma once

#include "SecondaryWindow.h"

class QLabel;
class QPushButton;

namespace lexitally {

// The About window: product name and version, the program's icon, the maker's
// notice and web address.
class AboutWindow : public SecondaryWindow {
    Q_OBJECT

public:
    // Created hidden.
    AboutWindow();

private:
    QLabel* const icon_;         // the program's icon, 32 x 32, unscaled
    QLabel* const titleLabel_;   // product name and version
    QLabel* const noticeLabel_;  // maker's notice
    QPushButton* const okButton_;
    QLabel* const addressLabel_;  // maker's web address
};

}  // namespace lexitally
