#pragma once

#include <QDialogButtonBox>
#include <QProxyStyle>
#include <QStyleFactory>

namespace lexitally::testing {

// Fusion as a desktop theme sets it up: dialog buttons ordered by the given
// platform convention (GNOME, KDE, macOS...), and a message box's buttons
// centred or not, as the theme says.
class ButtonLayoutStyle : public QProxyStyle {
public:
    ButtonLayoutStyle(QDialogButtonBox::ButtonLayout layout, bool centred)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), layout_(layout), centred_(centred)
    {}

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override
    {
        if (hint == SH_DialogButtonLayout)
            return layout_;
        if (hint == SH_MessageBox_CenterButtons)
            return centred_;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QDialogButtonBox::ButtonLayout layout_;
    bool centred_;
};

}  // namespace lexitally::testing
