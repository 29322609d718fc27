// The information and failure boxes as the user meets them: texts, buttons,
// keys, modality and the title taken from the program file's name.

#include "MessageBox.h"
#include "ApplicationTitle.h"
#include "ButtonLayoutStyle.h"
#include "UntranslatedOutput.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstdio>

using namespace lexitally;

namespace {

// Children of this test print the titles their boxes get.
constexpr char PrintTitles[] = "--print-titles";

// The comparison takes in the mnemonic's ampersand, so "&OK" finds the button and "OK" gives
// nullptr. "Cancel" is looked up without one.
QPushButton* button(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* b : box.buttons()) {
        if (b->text() == text)
            return qobject_cast<QPushButton*>(b);
    }
    return nullptr;
}

// Key events below are sent to QApplication::focusWidget(), which is null until one of the
// program's windows is active, hence the wait after show().
void showAndWait(QMessageBox& box)
{
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
}

// What the user does to a box that is on the screen.
void act(QMessageBox& box, const QString& action)
{
    // The box has to be active before focusWidget() is read in the branches below.
    showAndWait(box);
    if (action == QLatin1String("Enter"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else if (action == QLatin1String("Escape"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else if (action == QLatin1String("Alt+O")) {
        QTest::keyClick(box.windowHandle(), Qt::Key_O, Qt::AltModifier);  // through the shortcut map
        QTRY_VERIFY(!box.isVisible());                                    // a mnemonic animates its button first
    } else if (action == QLatin1String("close button"))
        box.windowHandle()->close();  // what the title bar's button asks for
    else if (action == QLatin1String("Right, Enter")) {
        // Right moves the focus from the default "&OK" to "Cancel". focusWidget() is read again
        // for Return, so that key lands on "Cancel" and not on the button that had the focus
        // before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else
        QTest::mouseClick(button(box, action), Qt::LeftButton);
}

}  // namespace

// Each box is driven from inside: a test queues a function with PlayNext(), then calls
// ShowNotice() or ShowFailure(), which passes the QMessageBox to that function. The queued
// function checks the box and, where a test needs it, answers it. Slots ending in _data fill the
// table for the slot of the same name, which Qt Test then runs once per row.
class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this by its name after each test function, and after each row of a data-driven
    // one.
    void cleanup();
    void noticeShowsTheTextAsGiven();
    void lineBreaks_data();
    void lineBreaks();
    void buttonsInOrderAndCentred_data();
    void buttonsInOrderAndCentred();
    void noticeCloses_data();
    void noticeCloses();
    void failureBoxLooks();
    void failureAnswers_data();
    void failureAnswers();
    void arrowKeysMoveBetweenButtons();
    void titleOfProgramFile_data();
    void titleOfProgramFile();
    void titleFollowsRenamedProgram_data();
    void titleFollowsRenamedProgram();
};

void MessageBoxTest::noticeShowsTheTextAsGiven()
{
    // Markup-like text, as a file name may hold, is shown as it stands.
    const QString text = QStringLiteral("File save : /tmp/<b>bold</b> & more.txt");
    // A failing check inside the queued function returns from that function alone. The flag
    // catches the other case: had the function not run at all, none of its checks would have been
    // made and the test would pass without it.
    MessageBox boxes;
    bool played = false;
    boxes.PlayNext([&](QMessageBox& box) {
        played = true;
        QCOMPARE(box.windowTitle(), ApplicationTitle());
        QCOMPARE(box.text(), text);
        QCOMPARE(box.textFormat(), Qt::PlainText);
        QCOMPARE(box.icon(), QMessageBox::Information);
        QCOMPARE(box.windowModality(), Qt::ApplicationModal);
        QCOMPARE(box.buttons().size(), 1);
        QVERIFY(button(box, QStringLiteral("&OK")));
        QCOMPARE(box.defaultButton(), button(box, QStringLiteral("&OK")));
    });
    boxes.ShowNotice(text);
    QVERIFY(played);
}

// buttonsInOrderAndCentred() replaces the style of the whole application, so Fusion is put back
// for whatever runs next. setStyle() takes ownership of the new style and deletes the one it
// replaces.
void MessageBoxTest::cleanup() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

void MessageBoxTest::lineBreaks_data()
{
    QTest::addColumn<bool>("failure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("notice, CR") << false << "File save : \r/tmp/a.txt"
                                << "File save : \n/tmp/a.txt";
    QTest::newRow("notice, CR CR") << false << "a\r\rb"
                                   << "a\n\nb";
    // Turning CR into LF character by character would give "a\n\nb" here. The pair has to be taken
    // as a unit before lone CRs are handled.
    QTest::newRow("notice, CR LF is one break") << false << "a\r\nb"
                                                << "a\nb";
    // Mixes both kinds: the CR LF pair gives one break and the lone CR another, so three lines are
    // shown.
    QTest::newRow("failure, CR LF is one break") << true << "a\r\nb\rc"
                                                 << "a\nb\nc";
}

// A CR starts a new line in either box; a CR LF pair is a single line break.
void MessageBoxTest::lineBreaks()
{
    QFETCH(bool, failure);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    MessageBox boxes;
    bool played = false;
    boxes.PlayNext([&](QMessageBox& box) {
        played = true;
        QCOMPARE(box.text(), shown);
        // QMessageBox gives its text label this object name. Looking at the label as well as at
        // text() shows that the converted text is also what the user sees.
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text(), shown);
    });
    if (failure)
        boxes.ShowFailure(text);
    else
        boxes.ShowNotice(text);
    QVERIFY(played);
}

void MessageBoxTest::buttonsInOrderAndCentred_data()
{
    // The enumerators are stored as int so that a value outside the enumeration can stand for "no
    // special layout". WinLayout is 0, which is why the marker is negative.
    QTest::addColumn<int>("layout");  // -1: plain Fusion
    QTest::addColumn<bool>("centredByTheme");
    QTest::newRow("Fusion") << -1 << true;
    QTest::newRow("GNOME") << int(QDialogButtonBox::GnomeLayout) << true;
    QTest::newRow("GNOME, not centred") << int(QDialogButtonBox::GnomeLayout) << false;
    QTest::newRow("KDE, not centred") << int(QDialogButtonBox::KdeLayout) << false;
    QTest::newRow("macOS") << int(QDialogButtonBox::MacLayout) << true;
}

// "&OK" stands left of "Cancel" and both are centred under the text, whatever
// order and alignment the desktop's theme asks for.
void MessageBoxTest::buttonsInOrderAndCentred()
{
    QFETCH(int, layout);
    QFETCH(bool, centredByTheme);
    // The style is set before ShowFailure() is called, because the button order and alignment come
    // from the style in force when the box is laid out.
    if (layout < 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    else
        QApplication::setStyle(new testing::ButtonLayoutStyle(QDialogButtonBox::ButtonLayout(layout), centredByTheme));
    MessageBox boxes;
    bool played = false;
    boxes.PlayNext([&](QMessageBox& box) {
        played = true;
        // Positions mean something only after the layout has run, so the box is shown before it is
        // measured.
        showAndWait(box);
        QPushButton* ok = button(box, QStringLiteral("&OK"));
        QPushButton* cancel = button(box, QStringLiteral("Cancel"));
        QVERIFY(ok && cancel);
        // The buttons are not direct children of the box, so their corners are mapped into the
        // box's coordinates. Both rectangles can then be compared with each other and with the
        // box's width.
        const QRect okRect(ok->mapTo(&box, QPoint()), ok->size());
        const QRect cancelRect(cancel->mapTo(&box, QPoint()), cancel->size());
        QVERIFY(okRect.right() < cancelRect.left());
        QCOMPARE(okRect.top(), cancelRect.top());
        const QRect both = okRect.united(cancelRect);
        const int leftMargin = both.left();
        // QRect::right() is the last pixel inside the rectangle, hence the 1. In a box 300 wide
        // with buttons covering 100 to 199, the right margin is 300 - 1 - 199 = 100, equal to the
        // left one.
        const int rightMargin = box.width() - 1 - both.right();
        // An odd remainder cannot be halved: a pair 200 wide in a box of 301 leaves 101 pixels, at
        // best split 50 and 51.
        QVERIFY2(qAbs(leftMargin - rightMargin) <= 1,
                 qPrintable(QStringLiteral("margins %1 and %2").arg(leftMargin).arg(rightMargin)));
        const QWidget* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        // The point (0, height) is the first row below the label, so the buttons must begin lower
        // than the end of the text.
        QVERIFY(both.top() > text->mapTo(&box, QPoint(0, text->height())).y());
        QCOMPARE(QApplication::focusWidget(), ok);
        // Answers the box, so that ShowFailure() returns and its result can be compared.
        QTest::keyClick(ok, Qt::Key_Return);
    });
    QCOMPARE(boxes.ShowFailure(QStringLiteral("Access denied.\r\rPress Ok to ignore.")), MessageBox::Answer::Ok);
    QVERIFY(played);
}

void MessageBoxTest::noticeCloses_data()
{
    QTest::addColumn<QString>("action");
    // The strings serve both as row names and as the actions act() understands. "&OK" matches none
    // of its named branches and is therefore clicked as a button.
    for (const char* action : {"&OK", "Enter", "Escape", "close button", "Alt+O"})
        QTest::newRow(action) << QString::fromLatin1(action);
}

void MessageBoxTest::noticeCloses()
{
    QFETCH(QString, action);
    MessageBox boxes;
    QMessageBox* shown = nullptr;
    boxes.PlayNext([&](QMessageBox& box) {
        // The pointer serves as the sign that this function ran. After ShowNotice() it is compared
        // with null and not followed.
        shown = &box;
        act(box, action);
        QVERIFY(!box.isVisible());
        // QMessageBox makes a sole button its escape button, so Escape and the title bar also
        // count as a click on "&OK" and leave a clicked button behind.
        QVERIFY(box.clickedButton());
    });
    boxes.ShowNotice(QStringLiteral("Save file was cancelled"));
    QVERIFY(shown);
}

void MessageBoxTest::failureBoxLooks()
{
    MessageBox boxes;
    boxes.PlayNext([&](QMessageBox& box) {
        QCOMPARE(box.windowTitle(), ApplicationTitle());
        QCOMPARE(box.icon(), QMessageBox::Critical);
        QCOMPARE(box.windowModality(), Qt::ApplicationModal);
        QCOMPARE(box.textFormat(), Qt::PlainText);
        // Every CR starts a new line.
        QCOMPARE(box.text(), QStringLiteral("Disk Full.\n\nOne\nTwo"));
        QCOMPARE(box.buttons().size(), 2);
        QPushButton* ok = button(box, QStringLiteral("&OK"));
        QPushButton* cancel = button(box, QStringLiteral("Cancel"));
        QVERIFY(ok && cancel);
        QCOMPARE(box.defaultButton(), ok);
        showAndWait(box);
        QVERIFY(ok->mapToGlobal(QPoint()).x() < cancel->mapToGlobal(QPoint()).x());
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QCOMPARE(boxes.ShowFailure(QStringLiteral("Disk Full.\r\rOne\rTwo")), MessageBox::Answer::Ok);
}

// Anything that dismisses the box without choosing "&OK" has to come back as Cancel, the title
// bar's button included.
void MessageBoxTest::failureAnswers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK button") << "&OK" << true;
    QTest::newRow("Enter") << "Enter" << true;
    QTest::newRow("Alt+O") << "Alt+O" << true;
    QTest::newRow("Cancel button") << "Cancel" << false;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("close button") << "close button" << false;
    // Enter presses the button with the focus, not the default one. If the default won, this row
    // would answer Ok.
    QTest::newRow("Right then Enter") << "Right, Enter" << false;
}

void MessageBoxTest::failureAnswers()
{
    QFETCH(QString, action);
    QFETCH(bool, ok);
    MessageBox boxes;
    boxes.PlayNext([&](QMessageBox& box) {
        act(box, action);
        QVERIFY(!box.isVisible());
    });
    const MessageBox::Answer answer = boxes.ShowFailure(QStringLiteral("Access denied."));
    QCOMPARE(answer, ok ? MessageBox::Answer::Ok : MessageBox::Answer::Cancel);
}

void MessageBoxTest::arrowKeysMoveBetweenButtons()
{
    MessageBox boxes;
    boxes.PlayNext([&](QMessageBox& box) {
        QPushButton* ok = button(box, QStringLiteral("&OK"));
        QPushButton* cancel = button(box, QStringLiteral("Cancel"));
        showAndWait(box);
        const struct {
            Qt::Key key;
            // The focus starts on "&OK" and wraps at both ends: Right to Cancel, Left back to OK,
            // Left again round to Cancel, Right round to OK. Each step depends on where the one
            // before it left the focus.
            QPushButton* focus;
        } steps[] = {{Qt::Key_Right, cancel}, {Qt::Key_Left, ok}, {Qt::Key_Left, cancel}, {Qt::Key_Right, ok}};
        for (const auto& step : steps) {
            QTest::keyClick(QApplication::focusWidget(), step.key);
            QCOMPARE(QApplication::focusWidget(), step.focus);
        }
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    boxes.ShowFailure(QStringLiteral("x"));
}

void MessageBoxTest::titleOfProgramFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("extension") << "/usr/bin/Lexitally.exe"
                               << "Lexitally";
    // Cut at the last dot, "my.tool.bin" leaves "my.tool". A cut at the first would leave "my".
    QTest::newRow("last dot only") << "/opt/my.tool.bin"
                                   << "my.tool";
    QTest::newRow("no extension") << "/usr/bin/lexitally"
                                  << "lexitally";
    // The folder has to go before the dot is looked for. Cutting the whole path at its last dot
    // would leave "/opt/v2".
    QTest::newRow("dot in a folder") << "/opt/v2.0/lexitally"
                                     << "lexitally";
    QTest::newRow("no folder") << "Results.exe"
                               << "Results";
#ifdef Q_OS_WIN
    // Only Windows treats the backslash as a folder separator. Elsewhere it is an ordinary
    // character in a file name.
    QTest::newRow("Windows path") << "C:\\Program Files\\Lexitally\\Lexitally.exe"
                                  << "Lexitally";
    QTest::newRow("Windows path, dot in a folder") << "D:\\v2.0\\Lexitally.exe"
                                                   << "Lexitally";
#endif
}

void MessageBoxTest::titleOfProgramFile()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitleOf(path), title);
}

void MessageBoxTest::titleFollowsRenamedProgram_data()
{
    QTest::addColumn<QString>("programName");
    QTest::addColumn<QString>("title");
    QTest::newRow("my.tool.bin") << "my.tool.bin"
                                 << "my.tool";
    QTest::newRow("Results") << "Results"
                             << "Results";
}

// Copies this test program under another name and runs the copy, so the title is taken from a real
// process's own file and not from a path passed in.
void MessageBoxTest::titleFollowsRenamedProgram()
{
    QFETCH(QString, programName);
    QFETCH(QString, title);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(programName);
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    // Sets the permissions outright: the copy needs to be readable and executable by its owner to
    // be started.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

    QProcess child;
    child.start(program, {QString::fromLatin1(PrintTitles)});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitCode(), 0);
    // A single arg() call fills both %1 places, so one line per box is expected, such as
    // "my.tool\nmy.tool\n".
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("%1\n%1\n").arg(title));
}

// As a child: shows both boxes, answered at once, and prints their titles.
static int printTitles(int argc, char** argv)
{
    // Comes before the first printf, since the parent compares the output exactly, line ends
    // included.
    testing::UseUntranslatedStandardOutput();
    QApplication app(argc, argv);
    MessageBox boxes;
    const auto print = [](QMessageBox& box) {
        std::printf("%s\n", box.windowTitle().toUtf8().constData());
        // The click closes the box at once, so the child runs to its end with nobody at the
        // screen. Both kinds of box have an OK button.
        box.button(QMessageBox::Ok)->click();
    };
    // Queued once for each of the two boxes shown below.
    boxes.PlayNext(print);
    boxes.PlayNext(print);
    boxes.ShowNotice(QStringLiteral("notice"));
    boxes.ShowFailure(QStringLiteral("failure"));
    return 0;
}

int main(int argc, char** argv)
{
    // Decided before the QApplication below is made, because printTitles() creates its own and a
    // process may have just one. The argument must not reach qExec() either, which would refuse it
    // as an unknown option.
    if (argc == 2 && qstrcmp(argv[1], PrintTitles) == 0)
        return printTitles(argc, argv);
    QApplication app(argc, argv);
    MessageBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MessageBoxTest.moc"
