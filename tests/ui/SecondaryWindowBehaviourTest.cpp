// How the Help and About windows come and go: shown without waiting, centred
// when they reappear, hidden rather than destroyed, never ending the program.

#include "AboutWindow.h"
#include "HelpWindow.h"
#include "SecondaryWindow.h"
#include "WindowParts.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace lexitally;
using namespace lexitally::testing;

namespace {

// Counts the top-level widgets that cast to Window. Hidden widgets are in Qt's list too, so a
// closed Help window still counts, and a second instance created by a later show would raise the
// result to 2.
template <typename Window>
int instancesOf()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += qobject_cast<Window*>(w) != nullptr ? 1 : 0;
    return count;
}

// Works out the expected position without calling SecondaryWindow::CentredOnDesktop, so the tests
// don't check that function against itself. The margin is clamped to 0 before the desktop's origin
// is added: on a desktop 1000 wide, a frame of 300 gets a margin of 350, and a frame of 1300 gets
// 0 instead of -150.
QPoint expectedCentre(QSize frame)
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    return {desktop.x() + std::max(0, (desktop.width() - frame.width()) / 2),
            desktop.y() + std::max(0, (desktop.height() - frame.height()) / 2)};
}

}  // namespace

// One set of three windows serves all tests: initTestCase builds it, init brings sizes and
// visibility back to a known state before each data row, and cleanupTestCase takes it down. Most
// tests get a window name from their _data slot and turn it into a pointer with window(). Text in
// the Help window is not reset by init, so a test that types there either leaves its words behind
// or puts the old text back itself.
class SecondaryWindowBehaviourTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void showReturnsAtOnceAndActivates_data();
    void showReturnsAtOnceAndActivates();
    void closeOnlyHides_data();
    void closeOnlyHides();
    void closingMainWindowEndsProgram_data();
    void closingMainWindowEndsProgram();
    // Expects the Help text to be as the window was built, so the tests that run before it, in
    // declaration order, must not type into it.
    void helpTextSurvivesShowHideCycles();
    void reappearsCentredAfterMove_data();
    void reappearsCentredAfterMove();
    void centredOnDesktop_data();
    void centredOnDesktop();
    void enterPressesOnlyAFocusedButton_data();
    void enterPressesOnlyAFocusedButton();
    void tabOrder_data();
    void tabOrder();
    void enlargingKeepsControlsInPlace_data();
    void enlargingKeepsControlsInPlace();
    void belongToTheMainWindow_data();
    void belongToTheMainWindow();

private:
    // The pointer stays owned by the fixture. Any name other than "Help" gives the About window.
    SecondaryWindow* window(const QString& name) const;
    void addWindowColumn();

    std::unique_ptr<QWidget> main_;  // stands in for the main window
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<HelpWindow> help_;
};

void SecondaryWindowBehaviourTest::initTestCase()
{
    // Same order as the program: main window, About, Help.
    main_ = std::make_unique<QWidget>();
    main_->resize(400, 300);
    about_ = std::make_unique<AboutWindow>();
    help_ = std::make_unique<HelpWindow>();
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    // As the main window does with them.
    about_->BelongTo(main_.get());
    // From here on main_ is the Qt parent of both windows as well as their transient owner, which
    // decides the order of destruction in cleanupTestCase.
    help_->BelongTo(main_.get());
    QVERIFY(about_->isHidden());
    QVERIFY(help_->isHidden());
}

void SecondaryWindowBehaviourTest::init()
{
    // Both windows must start hidden, because showing a visible one doesn't centre it again. The
    // casts give the list a single element type, which the loop needs to deduce it.
    for (SecondaryWindow* w : {static_cast<SecondaryWindow*>(about_.get()), static_cast<SecondaryWindow*>(help_.get())})
        w->hide();
    // Undoes the 600 by 450 size left by enlargingKeepsControlsInPlace.
    about_->resize(308, 226);
    help_->resize(282, 228);
    // Some tests hide or close the main window, so it is shown again for the next row.
    main_->show();
    main_->activateWindow();
}

void SecondaryWindowBehaviourTest::cleanupTestCase()
{
    // The two windows go before their parent. Deleting main_ first would delete them as its
    // children, and the unique_ptrs would then delete them a second time.
    help_.reset();
    about_.reset();
    main_.reset();
}

SecondaryWindow* SecondaryWindowBehaviourTest::window(const QString& name) const
{
    if (name == QLatin1String("Help"))
        return help_.get();
    return about_.get();
}

// The column name has to match the variable in QFETCH(QString, windowName). It is added first, so
// each row starts with the window's name.
void SecondaryWindowBehaviourTest::addWindowColumn() { QTest::addColumn<QString>("windowName"); }

void SecondaryWindowBehaviourTest::showReturnsAtOnceAndActivates_data()
{
    addWindowColumn();
    QTest::newRow("Help") << "Help";
    QTest::newRow("About") << "About";
}

void SecondaryWindowBehaviourTest::showReturnsAtOnceAndActivates()
{
    QFETCH(QString, windowName);
    SecondaryWindow* w = window(windowName);

    w->ShowAndRaise();  // returns without waiting for the window to close
    QVERIFY(w->isVisible());
    QVERIFY(!w->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(QTest::qWaitForWindowActive(w));

    // Already visible but behind another window: comes back to the front.
    main_->activateWindow();
    // Waits until the window has really lost activation. Otherwise the wait after the second
    // ShowAndRaise could succeed on the old state.
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    w->ShowAndRaise();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(main_->isEnabled());  // the main window stays usable
}

void SecondaryWindowBehaviourTest::closeOnlyHides_data()
{
    addWindowColumn();
    QTest::addColumn<bool>("viaOk");

    QTest::newRow("Help OK") << "Help" << true;
    QTest::newRow("Help title bar") << "Help" << false;
    QTest::newRow("About OK") << "About" << true;
    QTest::newRow("About title bar") << "About" << false;
}

void SecondaryWindowBehaviourTest::closeOnlyHides()
{
    QFETCH(QString, windowName);
    QFETCH(bool, viaOk);
    SecondaryWindow* w = window(windowName);
    // Becomes null if the window is destroyed, so the check after the event loop can tell hiding
    // from deletion without touching a dangling pointer.
    const QPointer<SecondaryWindow> guard(w);

    // With the main window hidden this is the last visible window: closing it
    // still must not end the program. Qt decides that only inside the event
    // loop, so the close happens there, and only our own timer may end the loop.
    main_->hide();
    w->ShowAndRaise();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    QTimer::singleShot(0, w, [w, viaOk] {
        if (viaOk)
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        else
            w->windowHandle()->close();  // what the window system's close request does
    });
    QTimer stop;
    stop.setSingleShot(true);
    // Exit code 7 marks an end caused by this timer. A quit by Qt after the last window closes
    // would return 0, and the comparison below would fail.
    connect(&stop, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    stop.start(200);
    QCOMPARE(QCoreApplication::exec(), 7);

    QVERIFY(!guard.isNull());
    QVERIFY(w->isHidden());
    QCOMPARE(lastClosed.count(), 0);
}

void SecondaryWindowBehaviourTest::closingMainWindowEndsProgram_data()
{
    addWindowColumn();
    QTest::newRow("Help open") << "Help";
    QTest::newRow("About open") << "About";
}

void SecondaryWindowBehaviourTest::closingMainWindowEndsProgram()
{
    QFETCH(QString, windowName);
    SecondaryWindow* w = window(windowName);

    // An open Help or About window must not keep the program alive.
    w->ShowAndRaise();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTimer::singleShot(0, main_.get(), [this] { main_->close(); });
    QTimer stop;
    stop.setSingleShot(true);
    connect(&stop, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    // Only a fallback: if closing the main window doesn't end the loop, exec returns 7 after two
    // seconds and the test fails instead of hanging.
    stop.start(2000);
    QCOMPARE(QCoreApplication::exec(), 0);
}

// Each cycle appends a word and closes the window with OK. After the third cycle the text must end
// with " word0 word1 word2", which shows that the same text box lived through every hide and show.
void SecondaryWindowBehaviourTest::helpTextSurvivesShowHideCycles()
{
    QString typed;
    for (int cycle = 0; cycle < 3; ++cycle) {
        help_->ShowAndRaise();
        QVERIFY(QTest::qWaitForWindowActive(help_.get()));
        // The click goes to the viewport, the child widget that receives a text edit's mouse
        // events.
        QTest::mouseClick(PartOf<QPlainTextEdit>(*help_, "helpText")->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), PartOf<QPlainTextEdit>(*help_, "helpText"));

        const QString words = QStringLiteral(" word%1").arg(cycle);
        // The click may have put the cursor in the middle of the text, and the words must be added
        // at the end for the endsWith checks.
        PartOf<QPlainTextEdit>(*help_, "helpText")->moveCursor(QTextCursor::End);
        QTest::keyClicks(PartOf<QPlainTextEdit>(*help_, "helpText"), words);
        typed += words;
        QVERIFY(
            PartOf<QPlainTextEdit>(*help_, "helpText")->toPlainText().endsWith(QStringLiteral("@example.com") + typed));

        PartOf<QPushButton>(*help_, "okButton")->click();
        QVERIFY(help_->isHidden());
        QCOMPARE(instancesOf<HelpWindow>(), 1);
    }
    help_->ShowAndRaise();
    QVERIFY(PartOf<QPlainTextEdit>(*help_, "helpText")->toPlainText().endsWith(typed));
    QCOMPARE(instancesOf<HelpWindow>(), 1);
}

void SecondaryWindowBehaviourTest::reappearsCentredAfterMove_data()
{
    addWindowColumn();
    QTest::newRow("Help") << "Help";
    QTest::newRow("About") << "About";
}

void SecondaryWindowBehaviourTest::reappearsCentredAfterMove()
{
    QFETCH(QString, windowName);
    SecondaryWindow* w = window(windowName);

    w->ShowAndRaise();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Uses the frame size, title bar and borders included, since pos() also refers to the frame.
    // It is read after the window is exposed, when the frame is known.
    const QPoint centre = expectedCentre(w->frameGeometry().size());
    QCOMPARE(w->pos(), centre);

    // Showing it again while visible only raises it: it stays where the user put it.
    const QPoint elsewhere = centre + QPoint(37, 23);
    w->move(elsewhere);
    // The window system may carry out a move later, so the position is polled.
    QTRY_COMPARE(w->pos(), elsewhere);
    w->ShowAndRaise();
    // Lets a pending move take effect, so that an unwanted recentring would show up in the next
    // comparison.
    QCoreApplication::processEvents();
    QCOMPARE(w->pos(), elsewhere);

    // Closed and shown again: back in the centre.
    w->close();
    w->ShowAndRaise();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->pos(), expectedCentre(w->frameGeometry().size()));
}

void SecondaryWindowBehaviourTest::centredOnDesktop_data()
{
    QTest::addColumn<int>("widthLess");  // window width = desktop width - widthLess
    QTest::addColumn<int>("heightLess");
    QTest::addColumn<QPoint>("offset");  // from the desktop's top left

    // The rows are relative to the real desktop, so they hold for any screen size.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const int w = desktop.width();
    const int h = desktop.height();
    QTest::newRow("even margins") << 100 << 200 << QPoint(50, 100);
    // Half of 101 is 50 and half of 201 is 100, the same offsets as in the even row.
    QTest::newRow("odd margins round down") << 101 << 201 << QPoint(50, 100);
    // The window is 300 wider than the desktop. The margin would be -150, so it is held at 0 and
    // the left edge stays visible.
    QTest::newRow("wider than desktop") << -300 << 200 << QPoint(0, 100);
    QTest::newRow("taller than desktop") << 100 << -1 << QPoint(50, 0);
    QTest::newRow("exactly desktop size") << 0 << 0 << QPoint(0, 0);
    // A window of 10 by 9. On a desktop of 1920 by 1080 the offset is (955, 535), the second value
    // rounded down from 535.5.
    QTest::newRow("tiny") << w - 10 << h - 9 << QPoint((w - 10) / 2, (h - 9) / 2);
}

void SecondaryWindowBehaviourTest::centredOnDesktop()
{
    QFETCH(int, widthLess);
    QFETCH(int, heightLess);
    QFETCH(QPoint, offset);

    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const QSize frame(desktop.width() - widthLess, desktop.height() - heightLess);
    // The desktop's top left is added because a virtual desktop of several screens need not start
    // at (0, 0).
    QCOMPARE(SecondaryWindow::CentredOnDesktop(frame), desktop.topLeft() + offset);
}

void SecondaryWindowBehaviourTest::enterPressesOnlyAFocusedButton_data()
{
    addWindowColumn();
    QTest::addColumn<bool>("onButton");  // the focus on OK, else on the Help text
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Help text, Enter") << "Help" << false << int(Qt::Key_Return) << false;
    QTest::newRow("Help text, Escape") << "Help" << false << int(Qt::Key_Escape) << false;
    QTest::newRow("Help OK, Enter") << "Help" << true << int(Qt::Key_Return) << true;
    QTest::newRow("Help OK, keypad Enter") << "Help" << true << int(Qt::Key_Enter) << true;
    QTest::newRow("Help OK, Escape") << "Help" << true << int(Qt::Key_Escape) << false;
    QTest::newRow("About OK, Enter") << "About" << true << int(Qt::Key_Return) << true;
    QTest::newRow("About OK, Escape") << "About" << true << int(Qt::Key_Escape) << false;
}

// No default button: Enter presses OK only while OK has the focus, and
// Escape never closes the window.
void SecondaryWindowBehaviourTest::enterPressesOnlyAFocusedButton()
{
    QFETCH(QString, windowName);
    QFETCH(bool, onButton);
    QFETCH(int, key);
    QFETCH(bool, closes);
    SecondaryWindow* w = window(windowName);

    w->ShowAndRaise();
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto* ok = PartOf<QPushButton>(*w, "okButton");
    // In a dialog, a default button takes Enter even while another control has the focus, and an
    // auto-default one can become the default.
    QVERIFY(!ok->isDefault());
    QVERIFY(!ok->autoDefault());
    QSignalSpy clicked(ok, &QPushButton::clicked);
    // Fetched for the About rows too, where the Help text must stay unchanged.
    auto* helpText = PartOf<QPlainTextEdit>(*help_, "helpText");
    QWidget* focus = onButton ? static_cast<QWidget*>(ok) : helpText;
    focus->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focus);

    const QString before = helpText->toPlainText();
    QTest::keyClick(focus, Qt::Key(key));
    QCoreApplication::processEvents();

    QCOMPARE(clicked.count(), closes ? 1 : 0);
    QCOMPARE(w->isVisible(), !closes);
    // Enter in the text box is a new line.
    const bool newLine = !onButton && key == Qt::Key_Return;
    QCOMPARE(helpText->toPlainText().size(), before.size() + (newLine ? 1 : 0));
    // Takes back the new line typed by the "Help text, Enter" row, so later rows and tests find
    // the same text.
    helpText->setPlainText(before);
}

void SecondaryWindowBehaviourTest::tabOrder_data()
{
    addWindowColumn();
    QTest::addColumn<QStringList>("focusOrder");  // first focused control, then after each Tab

    // The list goes one step past the last control to show that Tab wraps around. About has only
    // its OK button, so Tab leads back to it.
    QTest::newRow("Help") << "Help" << QStringList{"helpText", "okButton", "helpText"};
    QTest::newRow("About") << "About" << QStringList{"okButton", "okButton"};
}

void SecondaryWindowBehaviourTest::tabOrder()
{
    QFETCH(QString, windowName);
    QFETCH(QStringList, focusOrder);
    SecondaryWindow* w = window(windowName);

    w->ShowAndRaise();
    // A window transient for the active main window counts as active at once;
    // the keys go to it only once it is the application's active window.
    QTRY_COMPARE(QApplication::activeWindow(), w);
    w->findChild<QWidget*>(focusOrder.first())->setFocus();
    // Pass 0 checks the starting focus only. Each later pass sends Tab to whichever control has
    // the focus by then, so the window's own tab chain is followed.
    for (int i = 0; i < focusOrder.size(); ++i) {
        if (i > 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != nullptr);
        QCOMPARE(QApplication::focusWidget()->objectName(), focusOrder[i]);
    }
    // A text edit can take Tab as input. No tab character in the text shows that the key moved the
    // focus instead.
    QCOMPARE(PartOf<QPlainTextEdit>(*help_, "helpText")->toPlainText().count(QLatin1Char('\t')), 0);
}

void SecondaryWindowBehaviourTest::enlargingKeepsControlsInPlace_data()
{
    addWindowColumn();
    QTest::addColumn<QColor>("background");

    QTest::newRow("Help") << "Help" << QColor(255, 255, 187);
    QTest::newRow("About") << "About" << QColor(255, 255, 204);
}

void SecondaryWindowBehaviourTest::enlargingKeepsControlsInPlace()
{
    QFETCH(QString, windowName);
    QFETCH(QColor, background);
    SecondaryWindow* w = window(windowName);

    w->ShowAndRaise();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QList<QRect> before;
    // Direct children only: widgets nested inside a control, such as the text box's viewport, are
    // positioned by that control and not by the window.
    const QList<QWidget*> controls = w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(!controls.isEmpty());
    for (QWidget* control : controls)
        before.append(control->geometry());

    w->resize(600, 450);
    QTRY_COMPARE(w->size(), QSize(600, 450));
    for (int i = 0; i < controls.size(); ++i)
        QCOMPARE(controls[i]->geometry(), before[i]);

    const QImage shot = w->grab().toImage();
    // This point near the bottom right corner lies outside the size set by init, so it shows that
    // the area gained by enlarging is painted in the window's colour. The next check does the same
    // near the top right.
    QCOMPARE(QColor(shot.pixel(595, 445)), background);
    QCOMPARE(QColor(shot.pixel(595, 5)), background);
}

void SecondaryWindowBehaviourTest::belongToTheMainWindow_data()
{
    addWindowColumn();
    QTest::newRow("Help") << "Help";
    QTest::newRow("About") << "About";
}

// Transient for the main window, which keeps them above it and off the
// taskbar, yet a full window of its own with its title bar buttons.
void SecondaryWindowBehaviourTest::belongToTheMainWindow()
{
    QFETCH(QString, windowName);
    SecondaryWindow* w = window(windowName);
    w->ShowAndRaise();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->parentWidget(), main_.get());
    QCOMPARE(w->windowType(), Qt::Dialog);  // what X11 window managers keep above their owner
    const Qt::WindowFlags buttons =
        Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    // Masked with the wanted flags, so all of them must be set while others, such as the window
    // type, are ignored.
    QCOMPARE(w->windowFlags() & buttons, buttons);
    QVERIFY(!w->isModal());
    // The window handles exist only once the native windows are created, so this check has to come
    // after the window is shown.
    QCOMPARE(w->windowHandle()->transientParent(), main_->windowHandle());
    // Qt leaves windows without this attribute out when it decides whether the last one has
    // closed. That is why an open Help or About window doesn't keep the program running.
    QVERIFY(!w->testAttribute(Qt::WA_QuitOnClose));
}

// Supplies a main that creates the QApplication and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SecondaryWindowBehaviourTest)
#include "SecondaryWindowBehaviourTest.moc"
