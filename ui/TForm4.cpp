/*
 * Builds the Help window: a text box filled with the instructions and an OK button that closes it.
 * The constructor registers the window in Form4 and the destructor takes it out again, so other
 * code reaches it through that pointer.
 */
#include "TForm4.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

namespace lexitally {

TForm4* Form4 = nullptr;

namespace {

QString helpText()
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
    }.join(QLatin1Char('\n'));
}

}  // namespace

TForm4::TForm4()
    : SecondaryWindow(QStringLiteral("Help"), QSize(282, 228), QColor(255, 255, 187)),
      Memo1(new QPlainTextEdit(this)),
      Button1(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("Form4"));

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 8, 264, 176);
    Memo1->setPlainText(helpText());
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Both scroll bars are off, so the box keeps its full width for wrapping. Text that does not
    // fit is reached by moving the caret.
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to "OK" as in any dialog instead of typing a tab character.
    Memo1->setTabChangesFocus(true);
    // Changed on a copy and set back, so the palette's other colours stay as they were.
    QPalette memoColours = Memo1->palette();
    memoColours.setColor(QPalette::Base, QColor(255, 255, 206));
    memoColours.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(memoColours);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(96, 192, 75, 25);
    // Enter belongs to the text box, never to a window-wide default button.
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);

    setTabOrder(Memo1, Button1);
    Form4 = this;
}

TForm4::~TForm4()
{
    // Left alone when another Help window has registered itself in the meantime.
    if (Form4 == this)
        Form4 = nullptr;
}

void TForm4::Button1Click()
{
    // Closes the registered window, which is this one while Form4 points here.
    Form4->close();
}

}  // namespace lexitally
