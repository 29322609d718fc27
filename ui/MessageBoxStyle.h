#pragma once

#include <QProxyStyle>

namespace lexitally {

// The style of the information and failure boxes: the application's own look,
// with the buttons always in the order they were added ("&OK" left of
// "Cancel") and centred under the text. Desktop themes otherwise reorder a
// box's buttons by role (GNOME and macOS put Cancel first) and some align
// them to the right.
class MessageBoxStyle : public QProxyStyle {
    Q_OBJECT

public:
    MessageBoxStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

}  // namespace lexitally
