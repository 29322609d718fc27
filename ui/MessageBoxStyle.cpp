#include "MessageBoxStyle.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QStyleFactory>

namespace lexitally {

// A fresh instance of the application's style, when it is one the factory
// knows; otherwise QProxyStyle falls back to the desktop's style.
MessageBoxStyle::MessageBoxStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

int MessageBoxStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_DialogButtonLayout:
        // Accepting buttons before rejecting ones, left to right.
        return QDialogButtonBox::WinLayout;
    case SH_MessageBox_CenterButtons:
        return true;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

}  // namespace lexitally
