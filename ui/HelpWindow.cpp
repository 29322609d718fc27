/*
 * Builds the window's text box and "OK" button once, in the constructor, and gives the box its own
 * pale colours. Both controls are children of the window, so Qt deletes them with it. After that
 * the window works through signals alone: a click on "OK" closes it.
 */
#include "HelpWindow.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QStringList>

#include "CommandButton.h"

namespace lexitally {

namespace {

QString HelpText()
{
    return QStringList{
        QString(),
        QStringLiteral("It's easy,"),
        QString(),
        QStringLiteral("1- Paste or write in the left panel."),
        QString(),
        QStringLiteral("2- Click Rank!"),
        QString(),
        QStringLiteral("3- Save your work as text file."),
        QString(),
        QString(),
        QStringLiteral("            support@example.com"),
    }
        .join(QLatin1Char('\n'));
}

}  // namespace

HelpWindow::HelpWindow()
    : SecondaryWindow(QStringLiteral("Help"), QSize(282, 228), QColor(255, 255, 187)),
      helpText_(new QPlainTextEdit(this)),
      okButton_(new CommandButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("helpWindow"));

    helpText_->setObjectName(QStringLiteral("helpText"));
    helpText_->setGeometry(8, 8, 264, 176);
    // The text is set here and nowhere else in the class, so showing the window again does not
    // undo what the user typed.
    helpText_->setPlainText(HelpText());
    helpText_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines wrap at the box's width and neither bar is shown, so a longer help text has to fit the
    // 176 pixels of height.
    helpText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    helpText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to "OK" as in any dialog instead of typing a tab character.
    helpText_->setTabChangesFocus(true);
    QPalette textColours = helpText_->palette();
    textColours.setColor(QPalette::Base, QColor(255, 255, 206));
    textColours.setColor(QPalette::Text, Qt::black);
    helpText_->setPalette(textColours);

    okButton_->setObjectName(QStringLiteral("okButton"));
    // The text box ends at 8 + 176 = 184, which leaves 8 pixels above the button.
    okButton_->setGeometry(96, 192, 75, 25);
    // Enter belongs to the text box, never to a window-wide default button.
    okButton_->setAutoDefault(false);
    okButton_->setDefault(false);
    connect(okButton_, &QPushButton::clicked, this, &QWidget::close);

    setTabOrder(helpText_, okButton_);
}

}  // namespace lexitally
