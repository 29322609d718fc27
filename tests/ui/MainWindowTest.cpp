// The main window through its real widgets: its settings and controls, the
// commands behind every button and menu item, a ranking run's effect on the
// window, and how the program ends (watched in child processes).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#ifndef Q_OS_WIN
// The drops of a named pipe made by mkfifo, a Unix-domain socket and
// /dev/zero: kinds of files that Windows' folders do not hold.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "AboutWindow.h"
#include "Application.h"
#include "EncodedTexts.h"
#include "Exception.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "ResultsGrid.h"
#include "ResultsModel.h"
#include "TableRows.h"
#include "TextBox.h"
#include "TextFileLoader.h"
#include "UntranslatedOutput.h"
#include "WindowParts.h"

using namespace lexitally;
using namespace lexitally::testing;

namespace {

// The first argument that makes this executable act as a child. programEnds starts the same binary
// with this word and a scenario name, and main compares it exactly, so both sides must use this
// one constant.
constexpr char Child[] = "--child";

// Builds the collator at the first call and keeps it for the life of the process. Windows take it
// by reference, and being static it outlives each test's window as well as the child's.
const Collator& English()
{
    static const Collator collator("en_US");
    return collator;
}

// Data rows as "word count rank".
QStringList Rows(MainWindow& window)
{
    QStringList rows;
    const ResultsTable& table = window.Results();
    // Row 0 is the header, so reading starts at 1, and a table that holds only its header gives an
    // empty list. A blanked row comes out as two spaces, the separators between three empty cells.
    for (std::int64_t r = 1; r < table.RowCount(); ++r) {
        const checks::Row row = checks::RowOf(table, r);
        rows << QString::fromStdString(row[0] + " " + row[1] + " " + row[2]);
    }
    return rows;
}

// A text long enough that counting it spans several looks at the event queue.
QString LongText()
{
    QString text;
    // The longest word with its space, "w4999 ", takes 6 characters, so 2,000,000 words need at
    // most 12,000,000 and the text never has to be moved while it grows.
    text.reserve(16'000'000);
    // The remainder keeps the vocabulary at 5,000 words, w0 to w4999, each occurring 400 times.
    // Tests rely on the total of 2,000,000 in the word count and on the words of the first 5,000
    // being distinct.
    for (int i = 0; i < 2'000'000; ++i)
        text += QStringLiteral("w%1 ").arg(i % 5000);
    return text;
}

}  // namespace

// Qt Test calls init and cleanup around each test function and each of its data rows, so every
// case starts with a fresh main, About and Help window, and no text, results or focus carries
// over. Tests act on the real widgets, found by object name through PartOf, or on the window's own
// methods, and then read back the table, the labels and the focus. A slot named with _data
// supplies the rows that the slot of the same name fetches. Renaming a control therefore breaks
// its tests.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Help and About come first because the main window's constructor takes references to
        // both.
        about_ = std::make_unique<AboutWindow>();
        help_ = std::make_unique<HelpWindow>();
        window_ = std::make_unique<MainWindow>(TheApplication(), *about_, *help_, English());
        window_->ShowCentred();
        // Later steps click, move the focus and read visibility, so a window that never reaches
        // the screen fails here rather than in some unrelated check.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup()
    {
        // Once shown, Help and About have the main window as their parent, and a Qt parent deletes
        // its children. They must go first: deleted along with window_, they would be deleted a
        // second time by their own pointers.
        help_.reset();
        about_.reset();
        window_.reset();
    }

    void windowSettings()
    {
        MainWindow& f = *window_;
        QCOMPARE(f.windowTitle(), QStringLiteral("Lexitally v2.0.4"));
        // The size is that of the area below the menu bar, without menu or frame, since those vary
        // in height from one platform style to another.
        QCOMPARE(f.centralWidget()->size(), QSize(847, 573));
        QCOMPARE(f.minimumSize(), f.maximumSize());  // the user cannot resize it
        QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(f.centralWidget()->palette().color(QPalette::Window), QColor(126, 175, 194));
        QVERIFY(f.centralWidget()->autoFillBackground());
        QVERIFY(!f.windowIcon().isNull());
    }

    void controls_data()
    {
        // The first column is the object name the control is looked up by, and `shown` is its
        // state in a window where nothing has been ranked yet. That is why the progress bar and
        // the cancel button are expected to be hidden.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("textBox") << "textBox" << QRect(16, 24, 384, 488) << "Paste or write text here:" << true;
        QTest::newRow("clearTextButton") << "clearTextButton" << QRect(288, 519, 75, 25) << "Clear text" << true;
        QTest::newRow("saveButton") << "saveButton" << QRect(712, 519, 75, 25) << "Save" << true;
        QTest::newRow("rankButton") << "rankButton" << QRect(408, 248, 64, 32) << "Rank!" << true;
        QTest::newRow("progressBar") << "progressBar" << QRect(104, 552, 728, 16) << "" << false;
        QTest::newRow("clearResultsButton") << "clearResultsButton" << QRect(512, 519, 75, 25) << "Clear rank" << true;
        QTest::newRow("resultsGrid") << "resultsGrid" << QRect(480, 21, 352, 491) << "" << true;
        QTest::newRow("cancelButton") << "cancelButton" << QRect(16, 544, 75, 24) << "Cancel" << false;
        // Width 0 marks a control whose size depends on its text. For this label only the top left
        // corner is compared.
        QTest::newRow("wordCountLabel") << "wordCountLabel" << QRect(17, 520, 0, 17) << "" << true;
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        auto* control = window_->centralWidget()->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        if (geometry.width() > 0)
            QCOMPARE(control->geometry(), geometry);
        else
            QCOMPARE(control->geometry().topLeft(), geometry.topLeft());
        QCOMPARE(control->isVisible(), shown);
        // Only the kinds that carry text are compared with the `text` column. The progress bar and
        // the grid match none of these casts, so their empty text in the table is not checked.
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), text);
            // A default button would answer Enter pressed elsewhere in the window, and
            // enterAndSpaceOnButtons expects Enter to press nothing outside a focused button.
            QVERIFY(!button->autoDefault() && !button->isDefault());
            QCOMPARE(button->accessibleName(), text);
        } else if (auto* box = qobject_cast<TextBox*>(control)) {
            QCOMPARE(box->PlainText(), text);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), text);
        }
        // A screen reader can read a label's own text, so labels alone may do without a separate
        // accessible name.
        QVERIFY(!control->accessibleName().isEmpty() || qobject_cast<QLabel*>(control));
    }

    void fonts()
    {
        // The palette role differs by kind of control: a push button draws its text with
        // ButtonText, a label with WindowText. Asking for the wrong role would read a colour that
        // is not the one on screen.
        const struct {
            QWidget* control;
            int pixelSize;
            QPalette::ColorRole role;
            QColor colour;
        } cases[] = {
            {PartOf<QPushButton>(*window_, "rankButton"), 15, QPalette::ButtonText, QColor(0, 0, 128)},
            {PartOf<QPushButton>(*window_, "cancelButton"), 13, QPalette::ButtonText, Qt::black},
            {PartOf<QLabel>(*window_, "wordCountLabel"), 13, QPalette::WindowText, QColor(128, 0, 0)},
        };
        for (const auto& c : cases) {
            QCOMPARE(c.control->font().family(), QStringLiteral("Arial"));
            QCOMPARE(c.control->font().pixelSize(), c.pixelSize);
            QVERIFY(c.control->font().bold());
            QCOMPARE(c.control->palette().color(c.role), c.colour);
        }
        // Without a fill of its own, the label lets the panel's colour show through behind its
        // text.
        QVERIFY(!PartOf<QLabel>(*window_, "wordCountLabel")->autoFillBackground());
    }

    void tabOrder()
    {
        PartOf<QPushButton>(*window_, "cancelButton")->show();  // a hidden control is skipped; shown, it is last
        QList<QWidget*> chain;
        QWidget* w = PartOf<TextBox>(*window_, "textBox");
        // Qt's focus chain is a ring, so the walk ends when it is back at the text box, and the
        // test at the bottom of the loop lets the text box itself be collected first. The chain
        // also holds widgets that Tab does not stop at, which is why each is filtered by
        // visibility, focus policy and being inside the central widget.
        do {
            if (w->isVisible() && w->focusPolicy() & Qt::TabFocus && window_->centralWidget()->isAncestorOf(w))
                chain << w;
            w = w->nextInFocusChain();
        } while (w != PartOf<TextBox>(*window_, "textBox"));
        const QList<QWidget*> expected = {PartOf<TextBox>(*window_, "textBox"),
                                          PartOf<QPushButton>(*window_, "clearTextButton"),
                                          PartOf<QPushButton>(*window_, "saveButton"),
                                          PartOf<QPushButton>(*window_, "rankButton"),
                                          PartOf<QPushButton>(*window_, "clearResultsButton"),
                                          PartOf<ResultsGrid>(*window_, "resultsGrid"),
                                          PartOf<QPushButton>(*window_, "cancelButton")};
        QCOMPARE(chain, expected);
        QCOMPARE(PartOf<TextBox>(*window_, "textBox")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(PartOf<TextBox>(*window_, "textBox")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Lines wrap at the box's width.
        PartOf<TextBox>(*window_, "textBox")->setPlainText(QStringLiteral("word ").repeated(200));
        // The text is 1,000 characters without a line break, one paragraph, so a count above 10
        // can only come from wrapping.
        QVERIFY(PartOf<TextBox>(*window_, "textBox")->RowCount() > 10);
    }

    void menu()
    {
        QStringList entries;
        // Each menu is flattened to one string, such as "File: Save Results, Exit", so that a
        // single comparison covers the titles, the items and the order of both.
        for (QAction* menu : window_->menuBar()->actions()) {
            QStringList items;
            for (QAction* item : menu->menu()->actions()) {
                items << item->text();
                QVERIFY(item->shortcut().isEmpty());
                QVERIFY(!item->isCheckable() && !item->isSeparator());
            }
            entries << menu->text() + ": " + items.join(", ");
        }
        QCOMPARE(entries, QStringList({"File: Save Results, Exit", "Actions: Rank!", "Help: Help, About"}));
    }

    void grid()
    {
        ResultsGrid& grid = *PartOf<ResultsGrid>(*window_, "resultsGrid");
        QCOMPARE(grid.model()->columnCount(), 3);
        QCOMPARE(grid.model()->rowCount(), 499);  // 500 rows, the first one the header
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(grid.columnWidth(c), 110);
            // The three header cells are blank until a run fills them; rankThroughTheWidgets sees
            // "Frequency" in the middle one afterwards.
            QCOMPARE(grid.model()->headerData(c, Qt::Horizontal).toString(), QString());
        }
        QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QVERIFY(!grid.horizontalHeader()->sectionsMovable());
        QVERIFY(!grid.verticalHeader()->isVisible());
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid.selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(grid.showGrid());
        // The header's colour is handed out by the model under the background role, so it is asked
        // for there and not in a palette.
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
                 QColor(254, 244, 192));
        // Data rows alternate, starting with the window colour; every second one in the tooltip colour.
        QVERIFY(grid.alternatingRowColors());
        QCOMPARE(grid.palette().color(QPalette::AlternateBase), grid.palette().color(QPalette::ToolTipBase));
        // Were the two colours equal, alternating rows would be switched on and still not be seen.
        QVERIFY(grid.palette().color(QPalette::Base) != grid.palette().color(QPalette::AlternateBase));
        QVERIFY(grid.verticalScrollBar()->isVisible());  // 500 rows do not fit
    }

    void rankThroughTheWidgets()
    {
        PartOf<TextBox>(*window_, "textBox")->setPlainText(QStringLiteral("b a b c a b"));
        // The whole run happens inside this click: the button's handler returns only when the
        // table is complete, so everything below can be read without waiting.
        QTest::mouseClick(PartOf<QPushButton>(*window_, "rankButton"), Qt::LeftButton);
        // In "b a b c a b" the word b occurs 3 times, a twice and c once, which gives ranks 1 to 3
        // and a total of 6.
        QCOMPARE(Rows(*window_), QStringList({"b 3 1", "a 2 2", "c 1 3"}));
        QCOMPARE(PartOf<QLabel>(*window_, "wordCountLabel")->text(), QStringLiteral("words: 6"));
        // The label starts without any width to speak of, so it has to grow with its text or
        // "words: 6" would be cut off.
        QVERIFY(PartOf<QLabel>(*window_, "wordCountLabel")->width() >=
                PartOf<QLabel>(*window_, "wordCountLabel")->sizeHint().width());
        QVERIFY(!PartOf<QProgressBar>(*window_, "progressBar")->isVisible());
        QVERIFY(!PartOf<QPushButton>(*window_, "cancelButton")->isVisible());
        QAbstractItemModel* model = PartOf<ResultsGrid>(*window_, "resultsGrid")->model();
        // The model counts data rows alone: three words give 3 here, while the results table
        // behind it has 4 rows with its header.
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Frequency"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("b"));
        // The maximum is the number of words in the text, 6, and not the number of different
        // words, 3. The bar keeps its final values although it is hidden again.
        QCOMPARE(PartOf<QProgressBar>(*window_, "progressBar")->maximum(), 6);
        QCOMPARE(PartOf<QProgressBar>(*window_, "progressBar")->value(), 6);
    }

    void promptAndLineBreaksAndNoBreakSpaces()
    {
        // The prompt is ordinary text; lines are joined by CR LF; a no-break
        // space belongs to its word.
        PartOf<TextBox>(*window_, "textBox")->appendPlainText(QStringLiteral("x\u00A0y x\u00A0y"));
        // Goes through the menu's action, where rankThroughTheWidgets uses the button; both must
        // lead to the same run.
        PartOf<QAction>(*window_, "rankAction")->trigger();
        // The five prompt words tie at 1 and come in descending English order: write, text, Paste,
        // or, here. By plain byte values the capital P would put Paste last. The colon after
        // "here" is not part of the word, and 5 prompt words with 2 appended ones make 7.
        QCOMPARE(Rows(*window_),
                 QStringList({"x\u00A0y 2 1", "write 1 2", "text 1 3", "Paste 1 4", "or 1 5", "here 1 6"}));
        QCOMPARE(PartOf<QLabel>(*window_, "wordCountLabel")->text(), QStringLiteral("words: 7"));
        const InputText input = PartOf<TextBox>(*window_, "textBox")->Utf8Text();
        QCOMPARE(QByteArray(input.text.data(), static_cast<int>(input.text.size())),
                 QByteArray("Paste or write text here:\r\nx\xC2\xA0y x\xC2\xA0y"));
    }

    void textBoxHandsOverUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("empty") << QString() << QByteArray();
        // Each LF becomes CR LF, the one at the end too, so 4 characters turn into 6 bytes.
        QTest::newRow("lines") << QStringLiteral("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("no-break space") << QStringLiteral("x\u00A0y") << QByteArray("x\xC2\xA0y");
        // In UTF-16 this character is a pair of surrogates, which must be joined into one sequence
        // of four bytes and not converted one by one.
        QTest::newRow("outside the basic plane") << QStringLiteral("\U0001F600!") << QByteArray("\xF0\x9F\x98\x80!");
        // Sixteen letters of one byte each and then a character of three: a conversion that
        // handles ASCII in blocks has to change over at exactly this point.
        QTest::newRow("long ASCII run then CJK")
            << QStringLiteral("abcdefghijklmnop\u4E2D") << QByteArray("abcdefghijklmnop\xE4\xB8\xAD");
        // These two separators keep their own three bytes, whereas LF, CR and CR LF are all turned
        // into CR LF. The literals are split because a hex escape swallows every hex digit after
        // it, and b and c are such digits.
        QTest::newRow("line separator, a character as for lexitally-rank") << QStringLiteral("a\u2028b\u2029c")
                                                                           << QByteArray(
                                                                                  "a\xE2\x80\xA8"
                                                                                  "b\xE2\x80\xA9"
                                                                                  "c");
        // CR LF counts as one break, but LF followed by CR is two, so d and e end up with an empty
        // line between them.
        QTest::newRow("CR, LF and CR LF")
            << QStringLiteral("a\rb\nc\r\nd\n\re") << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne");
        // Half a surrogate pair has no UTF-8 form, so each one becomes the replacement character
        // U+FFFD, bytes EF BF BD, and the text around it is kept.
        QTest::newRow("lone surrogates") << QStringView(
                                                u"a\xD800 \xDC00"
                                                u"b")
                                                .toString()
                                         << QByteArray(
                                                "a\xEF\xBF\xBD \xEF\xBF\xBD"
                                                "b");
        // A high surrogate must not take the next character for its other half, whether that is a
        // line break, a line separator or nothing because the text ends.
        QTest::newRow("high surrogate at a line's end") << QStringView(u"a\xD83D\nb\xD83D\u2028c\xD83D").toString()
                                                        << QByteArray(
                                                               "a\xEF\xBF\xBD\r\nb\xEF\xBF\xBD\xE2\x80\xA8"
                                                               "c\xEF\xBF\xBD");
    }
    void textBoxHandsOverUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, utf8);
        PartOf<TextBox>(*window_, "textBox")->setPlainText(text);
        // The result carries the bytes and a revision number. The revision lets a caller tell
        // whether the text has changed since it last asked, without comparing the text itself.
        const InputText first = PartOf<TextBox>(*window_, "textBox")->Utf8Text();
        QCOMPARE(QByteArray(first.text.data(), static_cast<qsizetype>(first.text.size())), utf8);
        // Unchanged text: same revision, no new conversion; an edit changes both.
        QCOMPARE(PartOf<TextBox>(*window_, "textBox")->Utf8Text().revision, first.revision);
        PartOf<TextBox>(*window_, "textBox")->appendPlainText(QStringLiteral("z"));
        QVERIFY(PartOf<TextBox>(*window_, "textBox")->Utf8Text().revision != first.revision);
    }

    void clearTextAndClearRank()
    {
        PartOf<TextBox>(*window_, "textBox")->setPlainText(QStringLiteral("one two two"));
        window_->rank();
        QTest::mouseClick(PartOf<QPushButton>(*window_, "clearTextButton"), Qt::LeftButton);
        QCOMPARE(PartOf<TextBox>(*window_, "textBox")->PlainText(), QString());
        // The word count describes the text, so it goes with the text, while the table stays until
        // it is cleared by its own button.
        QCOMPARE(PartOf<QLabel>(*window_, "wordCountLabel")->text(), QString());
        QCOMPARE(Rows(*window_), QStringList({"two 2 1", "one 1 2"}));  // the grid stays

        QTest::mouseClick(PartOf<QPushButton>(*window_, "clearResultsButton"), Qt::LeftButton);
        // Clearing the results empties the cells but keeps the number of rows: the header and one
        // row for each of the two words.
        QCOMPARE(window_->Results().RowCount(), 3);
        QCOMPARE(Rows(*window_), QStringList({"  ", "  "}));
        QCOMPARE(PartOf<ResultsGrid>(*window_, "resultsGrid")->model()->headerData(0, Qt::Horizontal).toString(),
                 QString());
    }

    void progressIsCutToASmallerMaximum()
    {
        PartOf<TextBox>(*window_, "textBox")->setPlainText(QStringLiteral("a b c d e f"));
        window_->rank();
        PartOf<TextBox>(*window_, "textBox")->setPlainText(QStringLiteral("a b"));
        window_->rank();
        // The first run leaves the bar at 6 of 6, the second has only 2 words. The position must
        // come down with the maximum, both as the window reports it and in the bar itself.
        QCOMPARE(window_->ProgressPosition(), 2);
        QCOMPARE(PartOf<QProgressBar>(*window_, "progressBar")->value(), 2);
        QCOMPARE(PartOf<QProgressBar>(*window_, "progressBar")->maximum(), 2);
    }

    void cancelDuringARun()
    {
        PartOf<TextBox>(*window_, "textBox")->setPlainText(LongText());
        // Events every millisecond rather than every ten: counted on two
        // threads, the text can take little more than ten milliseconds, and
        // the second look below must still come while it is being counted.
        window_->Ranking().SetEventInterval(std::chrono::milliseconds(1));
        // Both flags start out false and are set inside the run only, so the test fails if the
        // timers never fire while counting goes on.
        bool rankDisabled = false, nestedRefused = false;
        // The first timer fires at the first word; the one it starts, a look
        // later, well into the counting.
        QTimer::singleShot(0, window_.get(), [&] {
            QTimer::singleShot(0, window_.get(), [&] {
                rankDisabled = !PartOf<QPushButton>(*window_, "rankButton")->isEnabled() &&
                               !PartOf<QAction>(*window_, "rankAction")->isEnabled();
                // Taken just before the nested call, so that a second run that cleared or rewrote
                // the table would show as a changed header.
                const checks::Row header = checks::RowOf(window_->Results(), 0);
                window_->rank();  // refused: the run goes on untouched
                nestedRefused = window_->Ranking().Busy() && checks::RowOf(window_->Results(), 0) == header;
                // In a lambda a failed QVERIFY returns from the lambda only. The click below would
                // then be skipped, the run would go to its end, and the check on `counted` would
                // fail as well.
                QVERIFY(PartOf<QPushButton>(*window_, "cancelButton")->isVisible());
                QTest::mouseClick(PartOf<QPushButton>(*window_, "cancelButton"), Qt::LeftButton);
            });
        });
        window_->rank();
        QVERIFY(rankDisabled);
        QVERIFY(nestedRefused);
        std::int64_t counted = 0;
        // Adding up the frequency column gives the number of words counted before the click. A
        // full run would reach 2,000,000: 5,000 words at 400 each.
        for (std::int64_t r = 1; r < window_->Results().RowCount(); ++r)
            counted += std::stoll(checks::RowOf(window_->Results(), r)[1]);
        QVERIFY2(counted > 1 && counted < 2'000'000, qPrintable(QString::number(counted)));
        // The label gives the words in the whole text even after a cancelled run, while the table
        // covers only the part that was counted.
        QCOMPARE(PartOf<QLabel>(*window_, "wordCountLabel")->text(), QStringLiteral("words: 2000000"));
        QVERIFY(!PartOf<QPushButton>(*window_, "cancelButton")->isVisible() &&
                !PartOf<QProgressBar>(*window_, "progressBar")->isVisible());
        QVERIFY(PartOf<QPushButton>(*window_, "rankButton")->isEnabled() &&
                PartOf<QAction>(*window_, "rankAction")->isEnabled());
    }

    // Help and About stand above the main window as its own windows, and so
    // take no taskbar entry of their own.
    void helpAndAboutBelongToTheWindow()
    {
        window_->showHelp();
        window_->showAbout();
        for (QWidget* w : {static_cast<QWidget*>(help_.get()), static_cast<QWidget*>(about_.get())}) {
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QCOMPARE(w->parentWidget(), window_.get());
            // A parent alone would normally make a widget an embedded child. This makes sure both
            // are still separate windows, and the next check that the window system knows whom
            // they belong to.
            QVERIFY(w->isWindow());
            QCOMPARE(w->windowHandle()->transientParent(), window_->windowHandle());
        }
    }

    void helpAndAboutOpenOnce()
    {
        PartOf<QAction>(*window_, "helpAction")->trigger();
        PartOf<QAction>(*window_, "helpAction")->trigger();
        PartOf<QAction>(*window_, "aboutAction")->trigger();
        PartOf<QAction>(*window_, "aboutAction")->trigger();
        int helps = 0, abouts = 0;
        // Goes through every top-level widget of the application and not just help_ and about_, so
        // a second window made by the second trigger would be counted too.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            helps += qobject_cast<HelpWindow*>(w) != nullptr && w->isVisible();
            abouts += qobject_cast<AboutWindow*>(w) != nullptr && w->isVisible();
        }
        QCOMPARE(helps, 1);
        QCOMPARE(abouts, 1);
    }

    // New results are shown from rank 1, however far the old ones were scrolled.
    void gridShowsTopAfterARun()
    {
        ResultsGrid& grid = *PartOf<ResultsGrid>(*window_, "resultsGrid");
        // The first 20,000 characters hold w0 to w3517 whole and end in "w3", the start of w3518.
        // That makes 3,518 different words, with w3 occurring twice and so ranked first, and far
        // more rows than the grid can show.
        PartOf<TextBox>(*window_, "textBox")->setPlainText(LongText().left(20000));
        window_->rank();
        grid.scrollToBottom();
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        // The grid must really have been scrolled away from the top, or the check after the second
        // run would prove nothing.
        QVERIFY(grid.verticalScrollBar()->value() > 0);
        window_->rank();
        QCOMPARE(grid.verticalScrollBar()->value(), 0);
        // Column 2 holds the rank and is the rightmost one, so its cell lying wholly inside the
        // viewport shows that the grid is well placed sideways as well as at the top.
        const QRect rankOne = grid.visualRect(grid.model()->index(0, 2));
        QVERIFY(grid.viewport()->rect().contains(rankOne));
        QCOMPARE(grid.model()->index(0, 2).data().toString(), QStringLiteral("1"));
    }

    void copySelectedCells()
    {
        PartOf<TextBox>(*window_, "textBox")->setPlainText(QStringLiteral("b a b c a b"));
        window_->rank();
        ResultsGrid& grid = *PartOf<ResultsGrid>(*window_, "resultsGrid");
        grid.setFocus();
        // Selects from row 0, column 0 to row 1, column 2, which is the rows for b and a without
        // the one for c.
        grid.selectionModel()->select(QItemSelection(grid.model()->index(0, 0), grid.model()->index(1, 2)),
                                      QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        // Cells are joined by tabs and every row ends in CR LF, the last one included, and the
        // header is not copied.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("b\t3\t1\r\na\t2\t2\r\n"));
    }

    // A cell shows the start of its word, as much as a cell can show, so that
    // a word of megabytes is not shaped on every paint; copying it gives the
    // whole word, and a character is never cut in two.
    void gridCellOfALongWord_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a short word") << QStringLiteral("word") << QStringLiteral("word");
        // The limit itself must still be shown in full; a cut made one byte too early would appear
        // here first.
        QTest::newRow("as long as a cell holds") << QString(ResultsModel::ShownBytes, QLatin1Char('a'))
                                                 << QString(ResultsModel::ShownBytes, QLatin1Char('a'));
        QTest::newRow("1 MB of one letter")
            << QString(1'000'000, QLatin1Char('a')) << QString(ResultsModel::ShownBytes, QLatin1Char('a'));
        // The limit counts UTF-8 bytes, and this letter takes two of them, so the cell shows half
        // as many letters as ShownBytes.
        QTest::newRow("two-byte letters, the cut between two")
            << QString(300'001, QChar(0xE9)) << QString(ResultsModel::ShownBytes / 2, QChar(0xE9));
        // Whole-number division gives the characters that fit completely: when three does not
        // divide ShownBytes, the bytes left over would be part of a character and are dropped.
        QTest::newRow("three-byte letters, the cut between two")
            << QString(300'001, QChar(0x4E2D)) << QString(ResultsModel::ShownBytes / 3, QChar(0x4E2D));
    }
    void gridCellOfALongWord()
    {
        QFETCH(QString, word);
        QFETCH(QString, shown);
        PartOf<TextBox>(*window_, "textBox")->setPlainText(word);
        window_->rank();
        ResultsGrid& grid = *PartOf<ResultsGrid>(*window_, "resultsGrid");
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->index(0, 0).data().toString(), shown);
        // A screen reader gets the same shortened word, so that it is not handed megabytes for one
        // cell either.
        QCOMPARE(grid.model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), shown);
        grid.setFocus();
        grid.selectionModel()->select(grid.model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        // Copying must take the word from the results and not from the displayed cell: the longest
        // row here puts 1,000,000 letters on the clipboard.
        QCOMPARE(QApplication::clipboard()->text(), word + "\r\n");
    }

    // Disabling "Rank!" during the run must not leave the focus on "Clear
    // rank", where the next Space would clear the results just made.
    void focusReturnsAfterARun_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("Space on Rank!") << "Space"
                                        << "rankButton";
        QTest::newRow("Enter on Rank!") << "Enter"
                                        << "rankButton";
        QTest::newRow("mouse on Rank!") << "mouse"
                                        << "rankButton";
        QTest::newRow("menu from the text box") << "menu"
                                                << "textBox";
    }
    void focusReturnsAfterARun()
    {
        QFETCH(QString, how);
        QFETCH(QString, focusAfter);
        // Qt reports no focus widget while none of its windows is active, so the focus checks need
        // the window to be active first.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        auto* text = PartOf<TextBox>(*window_, "textBox");
        auto* rank = PartOf<QPushButton>(*window_, "rankButton");
        text->setPlainText(QStringLiteral("b a b"));
        if (how == QLatin1String("menu")) {
            text->setFocus();
            PartOf<QAction>(*window_, "rankAction")->trigger();
        } else if (how == QLatin1String("mouse")) {
            // The focus starts in the text box, so finding it on "Rank!" afterwards shows that the
            // click moved it there and the run gave it back.
            text->setFocus();
            QTest::mouseClick(rank, Qt::LeftButton);
        } else {
            rank->setFocus();
            QTest::keyClick(rank, how == QLatin1String("Space") ? Qt::Key_Space : Qt::Key_Return);
        }
        QCOMPARE(Rows(*window_), QStringList({"b 2 1", "a 1 2"}));
        QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
        // The next key press acts where the focus is, not on "Clear rank".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // On "Rank!" the Space starts a second run with the same outcome, and in the text box it
        // only types a space, so in both cases the table reads the same. On "Clear rank" it would
        // have come out blank.
        QCOMPARE(Rows(*window_), QStringList({"b 2 1", "a 1 2"}));
    }

    // Tab and Shift+Tab visit every shown control once, out of the grid too;
    // in the grid the arrows and Page Down move the current cell instead.
    void tabKeyVisitsEveryControl()
    {
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        auto* text = PartOf<TextBox>(*window_, "textBox");
        auto* grid = PartOf<ResultsGrid>(*window_, "resultsGrid");
        text->setPlainText(LongText().left(20000));  // a grid much longer than it shows
        window_->rank();
        // The list starts and ends with the text box, so six presses make a full round. The cancel
        // button is missing because it is hidden when no run is going on.
        const QStringList forward = {"textBox",     "clearTextButton", "saveButton", "rankButton", "clearResultsButton",
                                     "resultsGrid", "textBox"};
        text->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < forward.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, forward);

        QStringList backward{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < forward.size(); ++i) {
            // Qt reports Shift+Tab as a key of its own, Backtab, with the Shift modifier still
            // set.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << QApplication::focusWidget()->objectName();
        }
        // As the round starts and ends at the same control, the path walked backwards and then
        // reversed must equal the forward list.
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(backward, forward);

        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), 1);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentIndex().column(), 1);
        QTest::keyClick(grid, Qt::Key_PageDown);
        // The current cell was in row 1, so anything above 5 means a jump by a page and not by a
        // single row.
        QVERIFY(grid->currentIndex().row() > 5);
        QCOMPARE(QApplication::focusWidget(), grid);
        // Many item views use Tab to move to the next cell. Here it has to leave the grid, or the
        // keyboard could not get past a long table.
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), text);
    }

    // Enter, Return and Space press the focused button; there is no default
    // button, so Enter elsewhere presses none.
    void enterAndSpaceOnButtons_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pressed");
        const struct {
            const char* name;
            int key;
        } keys[] = {{"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}};
        // Five buttons with three keys give 15 rows, and the three rows below bring the total to
        // 18. An empty `pressed` there means that no button may be clicked.
        for (const char* button :
             {"clearTextButton", "saveButton", "rankButton", "clearResultsButton", "cancelButton"}) {
            for (const auto& [keyName, key] : keys)
                QTest::addRow("%s %s", keyName, button) << button << key << button;
        }
        QTest::newRow("Return in the text box") << "textBox" << int(Qt::Key_Return) << "";
        QTest::newRow("keypad Enter in the text box") << "textBox" << int(Qt::Key_Enter) << "";
        QTest::newRow("Return in the grid") << "resultsGrid" << int(Qt::Key_Return) << "";
    }
    void enterAndSpaceOnButtons()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, pressed);
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        PartOf<QPushButton>(*window_, "cancelButton")->show();  // shown as during a run
        // Saving opens a dialog and then a notice, and each would wait for a user. The answers
        // have to be queued before the key press, because the press does not return until both are
        // closed.
        if (pressed == QLatin1String("saveButton")) {
            // The dialog is cancelled, and its notice closed, by the test.
            window_->SaveDialogs().PlayNext([](QFileDialog&) {});
            TheApplication().Boxes().PlayNext([](QMessageBox&) {});
        }
        QList<QPushButton*> buttons = window_->centralWidget()->findChildren<QPushButton*>();
        // The spies are held by pointer because a QSignalSpy is a QObject and cannot be copied.
        // They are made in the order of `buttons`, so the same index stands for the same button in
        // both lists.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QPushButton* button : buttons)
            spies.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
        auto* text = PartOf<TextBox>(*window_, "textBox");
        const QString before = text->PlainText();
        auto* target = PartOf<QWidget>(*window_, focus.toLatin1().constData());
        target->setFocus();
        // The focus may arrive a little later than the request, and a key sent too early would
        // test the wrong state.
        QTRY_COMPARE(QApplication::focusWidget(), target);

        QTest::keyClick(target, Qt::Key(key));
        // Every button is checked, not just the expected one, so a key that clicks its button
        // twice or sets off another one fails too.
        for (std::size_t i = 0; i < spies.size(); ++i)
            QCOMPARE(spies[i]->count(), buttons[int(i)]->objectName() == pressed ? 1 : 0);
        if (focus == QLatin1String("textBox"))
            QCOMPARE(text->PlainText(), QStringLiteral("\n") + before);  // a new line at the cursor
        else if (pressed != QLatin1String("clearTextButton"))
            QCOMPARE(text->PlainText(), before);
    }

    // Pasting inserts text; a list of files or addresses is pasted as their
    // names, and no file is ever read.
    void pasteInsertsText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("local file") << "local file";
        QTest::newRow("two local files") << "two local files";
        QTest::newRow("remote file") << "remote file";
    }
    void pasteInsertsText()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.txt"));
        const QString second = dir.filePath(QStringLiteral("second.txt"));
        // The files hold words that do not occur in their names, so pasted contents could not be
        // mistaken for a pasted path.
        for (const QString& path : {first, second}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("contents of a file\n");
        }
        const QString remote = QStringLiteral("smb://server/share/notes.txt");
        // No parent and no delete: the clipboard takes ownership of the object in setMimeData
        // below.
        auto* data = new QMimeData;
        QString expected;
        if (kind == QLatin1String("text")) {
            data->setText(QStringLiteral("pasted words"));
            expected = QStringLiteral("pasted words");
        } else if (kind == QLatin1String("local file")) {
            data->setUrls({QUrl::fromLocalFile(first)});
            // A local file is expected as its plain path, without the scheme it has as a URL,
            // while a remote address keeps its whole form.
            expected = first;
        } else if (kind == QLatin1String("two local files")) {
            data->setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
            expected = first + QLatin1Char('\n') + second;
        } else {
            data->setUrls({QUrl(remote)});
            expected = remote;
        }
        QApplication::clipboard()->setMimeData(data);
        auto* text = PartOf<TextBox>(*window_, "textBox");
        // A new window's text box holds the prompt, which would otherwise be mixed with the pasted
        // text.
        text->clear();
        QVERIFY(text->CanPaste());  // the context menu's Paste is enabled
        text->paste();              // as Ctrl+V and the context menu's Paste do
        QCOMPARE(text->PlainText(), expected);
    }

    void droppedFilesInsertTheirText()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.txt"));
        {
            // The file lives in a block of its own so that it is closed, and its bytes written
            // out, before the drop asks for it.
            QFile f(good);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("caf\xC3\xA9 au lait\n");
        }
        auto* box = PartOf<TextBox>(*window_, "textBox");
        box->clear();
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(good)});
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.com/a.txt"))});
        QVERIFY(accepts(*box, drop));
        QVERIFY(!accepts(*box, remote));
        dropInto(*box, drop);
        // The contents arrive through the event loop some time after the drop, so the comparison
        // is repeated until it holds. The bytes C3 A9 become the single character U+00E9.
        QTRY_COMPARE(box->PlainText(), QStringLiteral("caf\u00E9 au lait\n"));
        // A network address is no file to read: dropped anyway, it is ignored.
        dropInto(*box, remote);
        QCOMPARE(box->PlainText(), QStringLiteral("caf\u00E9 au lait\n"));
    }

    // Files in other encodings show their characters, as lexitally-rank's
    // --encoding=auto reads them; Windows-1252 when nothing can be told.
    void droppedFilesAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString notepad = QStringLiteral("caf\u00E9 CAF\u00C9\nhello");
        const std::string notepadUtf8 = notepad.toStdString();
        QTest::newRow("UTF-16LE with its mark, as Notepad saves \"Unicode\"")
            << QByteArray::fromStdString("\xFF\xFE" + encoded::Encode(notepadUtf8, "UTF-16LE")) << notepad;
        QTest::newRow("UTF-16BE with its mark")
            << QByteArray::fromStdString("\xFE\xFF" + encoded::Encode(notepadUtf8, "UTF-16BE")) << notepad;
        // The length is given because the mark contains two zero bytes, which would otherwise end
        // the string. Its first two bytes are also the mark of UTF-16LE, so the longer mark has to
        // be recognised first or each character would be followed by a null one.
        QTest::newRow("UTF-32LE with its mark")
            << QByteArray::fromStdString(std::string("\xFF\xFE\0\0", 4) + encoded::Encode(notepadUtf8, "UTF-32LE"))
            << notepad;
        QTest::newRow("UTF-8 with its mark") << QByteArray::fromStdString("\xEF\xBB\xBF" + notepadUtf8) << notepad;
        // Six bytes are too few to judge an encoding by. In Windows-1252, E9 and E0 are accented
        // letters and 80 is the euro sign.
        QTest::newRow("too short to detect: Windows-1252")
            << QByteArray("d\xE9j\xE0 \x80") << QStringLiteral("d\u00E9j\u00E0 \u20AC");
        for (const encoded::Prose& prose : encoded::SampleProse()) {
            // The sample is encoded with its CR LF breaks as they are, but the text box gives its
            // lines back with LF, so only the expected text is changed.
            const QString text =
                QString::fromStdString(prose.utf8).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // Each sample gets one row for every encoding it lists as detectable, so a sample
            // added to that list is tested without any change here.
            for (const std::string_view encoding : prose.detectable) {
                QTest::addRow("%s in %s", prose.name.data(), std::string(encoding).c_str())
                    << QByteArray::fromStdString(encoded::Encode(prose.utf8, encoding)) << text;
            }
        }
    }
    void droppedFilesAreDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("text.txt"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        auto* box = PartOf<TextBox>(*window_, "textBox");
        box->clear();
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(path)});
        dropInto(*box, drop);
        // Waits for any text at all and compares it once afterwards, so a wrong decoding fails
        // with both texts in the message and not by running out of time.
        QTRY_VERIFY(!box->PlainText().isEmpty());
        QCOMPARE(box->PlainText(), text);
        // A null character would mean that wide text had been read in units of the wrong size.
        QVERIFY(!box->PlainText().contains(QChar(0)));
    }

    // What cannot be read as text gets the failure box, at once, and the
    // text stays as it was: a named pipe nobody writes to and an endless
    // device included.
    void droppedNonTextGetsTheFailureBox_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::newRow("binary") << "binary"
                                << "\"binary.bin\" holds no text";
        QTest::newRow("empty file") << "empty"
                                    << "\"empty.txt\" holds no text";
        QTest::newRow("missing file") << "missing"
                                      << "File not found";
        QTest::newRow("folder") << "folder"
                                << "\"folder\" is a folder, not a text file";
#ifndef Q_OS_WIN
        // A file system on Windows holds no named pipe, socket or device to
        // drop: its pipes live in \\.\pipe\ and its devices have no folder.
        QTest::newRow("named pipe") << "fifo"
                                    << "\"fifo\" is a named pipe, not a text file";
        QTest::newRow("socket") << "socket"
                                << "\"socket\" is a socket, not a text file";
        QTest::newRow("/dev/zero") << "zero"
                                   << "\"zero\" is a device, not a text file";
        // One unreadable file among several refuses the whole drop: the good file's words must not
        // appear, and the message names the pipe only.
        QTest::newRow("good file with a FIFO") << "good and fifo"
                                               << "\"fifo\" is a named pipe, not a text file";
#endif
    }
    void droppedNonTextGetsTheFailureBox()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        QStringList paths;
        // Writes a file into the temporary folder and adds its path to the drop. The QFile is
        // closed on leaving the lambda, so the bytes are on disk before the drop.
        const auto write = [&](const char* name, const QByteArray& bytes) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            paths << f.fileName();
        };
        if (kind == QLatin1String("binary")) {
            // The explicit length keeps the zero bytes in the middle, where a plain C string would
            // stop after "MZ".
            write("binary.bin", QByteArray("MZ\0\0\x90", 5));
        } else if (kind == QLatin1String("empty")) {
            write("empty.txt", QByteArray());
        } else if (kind == QLatin1String("missing")) {
            paths << dir.filePath(QStringLiteral("missing.txt"));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
            paths << dir.filePath(QStringLiteral("folder"));
        }
#ifndef Q_OS_WIN
        else if (kind.endsWith(QLatin1String("fifo"))) {
            // Both kinds ending in "fifo" come here, and the good file is added first, so the pipe
            // is the second path of that drop.
            if (kind.startsWith(QLatin1String("good")))
                write("good.txt", "words");
            paths << dir.filePath(QStringLiteral("fifo"));
            // Opening a pipe for reading waits until someone opens it for writing, and nobody does
            // here. Had the program tried to read it like a file, it would hang.
            QCOMPARE(::mkfifo(QFile::encodeName(paths.back()).constData(), 0600), 0);
        } else if (kind == QLatin1String("socket")) {
            paths << dir.filePath(QStringLiteral("socket"));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, QFile::encodeName(paths.back()).constData(), sizeof address.sun_path);
            // Binding is what creates the socket's entry in the folder. The entry stays after the
            // descriptor is closed, so there is still something to drop.
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
        } else if (kind == QLatin1String("zero")) {
            paths << QStringLiteral("/dev/zero");
        }
#endif
        auto* box = PartOf<TextBox>(*window_, "textBox");
        box->setPlainText(QStringLiteral("kept"));
        QStringList shown;
        // The answer has to be in place before the drop, as the box would otherwise wait for
        // someone to press OK. The list it fills also shows that the box came up once.
        TheApplication().Boxes().PlayNext([&](QMessageBox& shownBox) {
            shown << shownBox.text();
            shownBox.button(QMessageBox::Ok)->click();
        });
        QMimeData drop;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        drop.setUrls(urls);
        dropInto(*box, drop);
        // The box shows CR as a line break.
        QTRY_COMPARE(shown,
                     QStringList{Application::FailureText(Exception(failure.toStdString())).replace(u'\r', u'\n')});
        QCOMPARE(box->PlainText(), QStringLiteral("kept"));
    }

    // A large file being read: Escape drops it, and a new drop replaces it.
    void droppedFileReadingCanBeCancelled()
    {
        QTemporaryDir dir;
        const QString large = dir.filePath(QStringLiteral("large.txt"));
        const QString small = dir.filePath(QStringLiteral("small.txt"));
        {
            QFile f(large);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The line is 26 bytes long, so a block of 40,000 is 1,040,000 bytes and the 20 blocks
            // make a file of 20,800,000, long enough to be caught while it is still being read.
            const QByteArray line = QByteArrayLiteral("some words of a long text\n").repeated(40000);
            for (int i = 0; i < 20; ++i)
                f.write(line);
            QFile g(small);
            QVERIFY(g.open(QIODevice::WriteOnly));
            g.write("small");
        }
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        auto* box = PartOf<TextBox>(*window_, "textBox");
        box->setPlainText(QStringLiteral("kept"));
        box->setFocus();
        QMimeData largeDrop;
        largeDrop.setUrls({QUrl::fromLocalFile(large)});
        QMimeData smallDrop;
        smallDrop.setUrls({QUrl::fromLocalFile(small)});

        // The loader is a child object of the text box, and asking it directly is how the test
        // sees that reading is under way before any text shows.
        auto* loader = box->findChild<TextFileLoader*>();
        QVERIFY(loader != nullptr);
        dropInto(*box, largeDrop);
        // Reading must still be going on when the drop returns; otherwise there would be nothing
        // left for Escape to cancel.
        QVERIFY(loader->Loading());
        QTest::keyClick(box, Qt::Key_Escape);
        // Read whole, the file would take seconds to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!loader->Loading(), 30000);
        // Gives text that had already been read the time to arrive, so that a late insertion would
        // show in the comparison.
        QTest::qWait(100);
        QCOMPARE(box->PlainText(), QStringLiteral("kept"));

        // Clearing the text drops the file being read, as does text set anew.
        for (const bool cleared : {true, false}) {
            // The second pass must be the one that sets "kept", because the drops after the loop
            // expect to find that text in the box.
            dropInto(*box, largeDrop);
            QVERIFY(loader->Loading());
            if (cleared)
                box->clear();
            else
                box->setPlainText(QStringLiteral("kept"));
            // Here reading has to be over as soon as the call returns, whereas after Escape the
            // test allows some time for it.
            QVERIFY(!loader->Loading());
            QTest::qWait(100);
            QCOMPARE(box->PlainText(), cleared ? QString() : QStringLiteral("kept"));
        }

        // Inserted where it was dropped: at the start.
        dropInto(*box, largeDrop);
        // Comes while the large file is still being read. Only the small file may arrive, ahead of
        // the existing text, which gives "small" followed by "kept".
        dropInto(*box, smallDrop);
        QTRY_COMPARE(box->PlainText(), QStringLiteral("smallkept"));
        QVERIFY(!loader->Loading());
        QTest::qWait(100);
        QCOMPARE(box->PlainText(), QStringLiteral("smallkept"));
    }

    // How the program ends, each in a child process.
    void programEnds_data()
    {
        // The scenario is the word runChild branches on, so the two lists of names must agree. The
        // output is everything the child may print; for the first two rows that is nothing.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("output");
        QTest::newRow("File > Exit") << "exit"
                                     << "";
        QTest::newRow("closing the main window") << "close"
                                                 << "";
        QTest::newRow("closing Help and About only hides them") << "close-secondary"
                                                                << "still running\n";
        QTest::newRow("Exit during a run finishes the table") << "exit-during-run"
                                                              << "table finished\n";
    }
    void programEnds()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, output);
        QProcess child;
        // The test starts its own executable, which main turns into the program's real windows.
        // Ending the program here in the test process would end the remaining tests with it.
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(Child), scenario});
        // A child that never ends fails here after a minute and cannot hold up the whole run.
        QVERIFY(child.waitForFinished(60000));
        // Tells a crash from an orderly end, which the exit code alone does not do reliably.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // Compares bytes as they were written, which works on Windows only because the child
        // switches off the translation of line ends.
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), output);
        QCOMPARE(child.exitCode(), 0);
    }

private:
    // A drag of `data` from a file manager, as the window delivers it: it
    // enters the text box's viewport, then leaves or is dropped there. Qt
    // delivers a drop only to the widget that took the drag when it entered.
    static bool accepts(TextBox& box, const QMimeData& data)
    {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box.viewport(), &enter);
        // The leave event ends the drag that was begun above, so asking whether data would be
        // taken leaves no half-finished drag behind for the next drop.
        QDragLeaveEvent leave;
        QApplication::sendEvent(box.viewport(), &leave);
        return enter.isAccepted();
    }
    static void dropInto(TextBox& box, const QMimeData& data)
    {
        // Sent even when the box is going to refuse the data, since a real drag always enters
        // first. Both events only point to `data`, which therefore has to outlive them.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box.viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box.viewport(), &drop);
    }

    // Members are destroyed in reverse order, so if cleanup has not emptied them, Help and About
    // still go before the window that is their parent.
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<HelpWindow> help_;
};

// As a child: starts the program's windows as the program does, ends it in
// one of the ways a user can, and says on standard output what it saw.
static int runChild(int argc, char** argv, const QString& scenario)
{
    // Comes before anything is written, so that "\n" reaches the parent as one byte on every
    // platform.
    UseUntranslatedStandardOutput();
    Application app(argc, argv);
    AboutWindow about;
    HelpWindow help;
    MainWindow main(app, about, help, English());
    main.ShowCentred();
    QTextStream out(stdout);
    if (scenario == QLatin1String("exit")) {
        // A timer of zero fires once app.exec() is running, so Exit is chosen from inside the
        // event loop, as a user would choose it.
        QTimer::singleShot(0, &main, [&] { PartOf<QAction>(main, "exitAction")->trigger(); });
    } else if (scenario == QLatin1String("close")) {
        QTimer::singleShot(0, &main, [&] { main.close(); });
    } else if (scenario == QLatin1String("close-secondary")) {
        QTimer::singleShot(0, &main, [&] {
            main.showHelp();
            main.showAbout();
            // Closes one window by its frame and the other by its OK button, the two ways a user
            // has of putting them away.
            help.close();
            PartOf<QPushButton>(about, "okButton")->click();
        });
        // Asks after 200 milliseconds, late enough for an end caused by closing those windows to
        // have shown itself. It then ends the program itself, or exec() would not return and the
        // parent would run into its time limit.
        QTimer::singleShot(200, &main, [&] {
            out << (app.Terminated() ? "ended\n" : "still running\n");
            out.flush();
            main.exit();
        });
    } else if (scenario == QLatin1String("exit-during-run")) {
        PartOf<TextBox>(main, "textBox")->setPlainText(LongText());
        QTimer::singleShot(0, &main, [&] {
            // Fires at the run's first word and asks again for its next look.
            QTimer::singleShot(0, &main, [&] {
                // The third timer in the nest makes Exit arrive when counting is well under way,
                // and not at the first word.
                QTimer::singleShot(0, &main, [&] { PartOf<QAction>(main, "exitAction")->trigger(); });
            });
            // Exit is triggered while this call is running, and yet the call must return here with
            // the table made, so the lines below still run before the program ends.
            main.rank();
            const bool finished = checks::RowOf(main.Results(), 0)[0] == "Word" && main.Results().RowCount() > 1 &&
                                  PartOf<QLabel>(main, "wordCountLabel")->text() == QLatin1String("words: 2000000") &&
                                  !PartOf<QPushButton>(main, "cancelButton")->isVisible();
            out << (finished ? "table finished\n" : "table not finished\n");
            // Writes the line out at once, before the program goes on to end.
            out.flush();
        });
    }
    app.exec();
    return 0;
}

int main(int argc, char** argv)
{
    // Any other command line belongs to Qt Test, which takes names of tests and options of its
    // own.
    if (argc == 3 && qstrcmp(argv[1], Child) == 0)
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    // Qt needs its application object before the first widget is made, and it is declared before
    // the test object so that it is also the last to go.
    Application app(argc, argv);
    MainWindowTest test;
    // The result is the number of failed tests, so the process exits with 0 only when all of them
    // pass.
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
