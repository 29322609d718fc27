// The main window through its real widgets: its settings and controls, the
// commands behind every button and menu item, a ranking run's effect on the
// window, and how the program ends (watched in child processes).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <chrono>

#include "Exception.h"
#include "ResultsGrid.h"
#include "ResultsModel.h"
#include "TApplication.h"
#include "TForm1.h"
#include "TForm2.h"
#include "TForm4.h"
#include "TableRows.h"
#include "TextBox.h"

using namespace lexitally;

namespace {

constexpr char Child[] = "--child";

const Collator& English()
{
    static const Collator collator("en_US");
    return collator;
}

// Data rows as "word count rank".
QStringList Rows(TForm1& form)
{
    QStringList rows;
    const ResultsTable& table = form.Results();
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
    text.reserve(16'000'000);
    for (int i = 0; i < 2'000'000; ++i)
        text += QStringLiteral("w%1 ").arg(i % 5000);
    return text;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form_ = std::make_unique<TForm1>(English());
        about_ = std::make_unique<TForm2>();
        help_ = std::make_unique<TForm4>();
        form_->ShowCentred();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup()
    {
        help_.reset();
        about_.reset();
        form_.reset();
    }

    void windowSettings()
    {
        TForm1& f = *form_;
        QCOMPARE(f.windowTitle(), QStringLiteral("Lexitally v2.0.4"));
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
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Memo1") << "Memo1" << QRect(16, 24, 384, 488) << "Paste or write text here:" << true;
        QTest::newRow("Button2") << "Button2" << QRect(288, 519, 75, 25) << "Clear text" << true;
        QTest::newRow("Button4") << "Button4" << QRect(712, 519, 75, 25) << "Save" << true;
        QTest::newRow("Button5") << "Button5" << QRect(408, 248, 64, 32) << "Rank!" << true;
        QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(104, 552, 728, 16) << "" << false;
        QTest::newRow("Button6") << "Button6" << QRect(512, 519, 75, 25) << "Clear rank" << true;
        QTest::newRow("StringGrid1") << "StringGrid1" << QRect(480, 21, 352, 491) << "" << true;
        QTest::newRow("Button7") << "Button7" << QRect(16, 544, 75, 24) << "Cancel" << false;
        QTest::newRow("Label4") << "Label4" << QRect(17, 520, 0, 17) << "" << true;
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        auto* control = form_->centralWidget()->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        if (geometry.width() > 0)
            QCOMPARE(control->geometry(), geometry);
        else
            QCOMPARE(control->geometry().topLeft(), geometry.topLeft());
        QCOMPARE(control->isVisible(), shown);
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), text);
            QVERIFY(!button->autoDefault() && !button->isDefault());
            QCOMPARE(button->accessibleName(), text);
        } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
            QCOMPARE(box->toPlainText(), text);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), text);
        }
        QVERIFY(!control->accessibleName().isEmpty() || qobject_cast<QLabel*>(control));
    }

    void fonts()
    {
        const struct {
            QWidget* control;
            int pixelSize;
            QPalette::ColorRole role;
            QColor colour;
        } cases[] = {
            {form_->Button5, 15, QPalette::ButtonText, QColor(0, 0, 128)},
            {form_->Button7, 13, QPalette::ButtonText, Qt::black},
            {form_->Label4, 13, QPalette::WindowText, QColor(128, 0, 0)},
        };
        for (const auto& c : cases) {
            QCOMPARE(c.control->font().family(), QStringLiteral("Arial"));
            QCOMPARE(c.control->font().pixelSize(), c.pixelSize);
            QVERIFY(c.control->font().bold());
            QCOMPARE(c.control->palette().color(c.role), c.colour);
        }
        QVERIFY(!form_->Label4->autoFillBackground());
    }

    void tabOrder()
    {
        form_->Button7->show();  // a hidden control is skipped; shown, it is last
        QList<QWidget*> chain;
        QWidget* w = form_->Memo1;
        do {
            if (w->isVisible() && w->focusPolicy() & Qt::TabFocus && form_->centralWidget()->isAncestorOf(w))
                chain << w;
            w = w->nextInFocusChain();
        } while (w != form_->Memo1);
        const QList<QWidget*> expected = {form_->Memo1, form_->Button2, form_->Button4, form_->Button5,
                                          form_->Button6, form_->StringGrid1, form_->Button7};
        QCOMPARE(chain, expected);
        QVERIFY(form_->Memo1->tabChangesFocus());
        QCOMPARE(form_->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(form_->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(form_->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }

    void menu()
    {
        QStringList entries;
        for (QAction* menu : form_->menuBar()->actions()) {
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
        ResultsGrid& grid = *form_->StringGrid1;
        QCOMPARE(grid.model()->columnCount(), 3);
        QCOMPARE(grid.model()->rowCount(), 499);  // 500 rows, the first one the header
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(grid.columnWidth(c), 110);
            QCOMPARE(grid.model()->headerData(c, Qt::Horizontal).toString(), QString());
        }
        QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QVERIFY(!grid.horizontalHeader()->sectionsMovable());
        QVERIFY(!grid.verticalHeader()->isVisible());
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid.selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(grid.showGrid());
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
                 QColor(254, 244, 192));
        const QPalette& p = QApplication::palette();
        QCOMPARE(grid.model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), p.color(QPalette::Base));
        QCOMPARE(grid.model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), p.color(QPalette::ToolTipBase));
        QVERIFY(grid.verticalScrollBar()->isVisible());  // 500 rows do not fit
    }

    void rankThroughTheWidgets()
    {
        form_->Memo1->setPlainText(QStringLiteral("b a b c a b"));
        QTest::mouseClick(form_->Button5, Qt::LeftButton);
        QCOMPARE(Rows(*form_), QStringList({"b 3 1", "a 2 2", "c 1 3"}));
        QCOMPARE(form_->Label4->text(), QStringLiteral("words: 6"));
        QVERIFY(form_->Label4->width() >= form_->Label4->sizeHint().width());
        QVERIFY(!form_->ProgressBar1->isVisible());
        QVERIFY(!form_->Button7->isVisible());
        QAbstractItemModel* model = form_->StringGrid1->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Frequency"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("b"));
        QCOMPARE(form_->ProgressBar1->maximum(), 6);
        QCOMPARE(form_->ProgressBar1->value(), 6);
    }

    void promptAndLineBreaksAndNoBreakSpaces()
    {
        // The prompt is ordinary text; lines are joined by CR LF; a no-break
        // space belongs to its word.
        form_->Memo1->appendPlainText(QStringLiteral("x\u00A0y x\u00A0y"));
        form_->MenuItem6->trigger();
        QCOMPARE(Rows(*form_), QStringList({"x\u00A0y 2 1", "write 1 2", "text 1 3", "Paste 1 4", "or 1 5",
                                            "here 1 6"}));
        QCOMPARE(form_->Label4->text(), QStringLiteral("words: 7"));
        const InputText input = form_->Memo1->Utf8Text();
        QCOMPARE(QByteArray(input.text.data(), static_cast<int>(input.text.size())),
                 QByteArray("Paste or write text here:\r\nx\xC2\xA0y x\xC2\xA0y"));
    }

    void textBoxHandsOverUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("lines") << QStringLiteral("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("no-break space") << QStringLiteral("x\u00A0y") << QByteArray("x\xC2\xA0y");
        QTest::newRow("outside the basic plane") << QStringLiteral("\U0001F600!") << QByteArray("\xF0\x9F\x98\x80!");
        QTest::newRow("long ASCII run then CJK") << QStringLiteral("abcdefghijklmnop\u4E2D") << QByteArray("abcdefghijklmnop\xE4\xB8\xAD");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QByteArray("a\r\nb");
        QTest::newRow("lone surrogates") << QStringView(u"a\xD800 \xDC00" u"b").toString() << QByteArray("a\xEF\xBF\xBD \xEF\xBF\xBD" "b");
        QTest::newRow("high surrogate at a line's end") << QStringView(u"a\xD83D\nb\xD83D\u2028c\xD83D").toString()
                                                        << QByteArray("a\xEF\xBF\xBD\r\nb\xEF\xBF\xBD\r\nc\xEF\xBF\xBD");
    }
    void textBoxHandsOverUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, utf8);
        form_->Memo1->setPlainText(text);
        const InputText first = form_->Memo1->Utf8Text();
        QCOMPARE(QByteArray(first.text.data(), static_cast<qsizetype>(first.text.size())), utf8);
        // Unchanged text: same revision, no new conversion; an edit changes both.
        QCOMPARE(form_->Memo1->Utf8Text().revision, first.revision);
        form_->Memo1->appendPlainText(QStringLiteral("z"));
        QVERIFY(form_->Memo1->Utf8Text().revision != first.revision);
    }

    void clearTextAndClearRank()
    {
        form_->Memo1->setPlainText(QStringLiteral("one two two"));
        form_->Button5Click();
        QTest::mouseClick(form_->Button2, Qt::LeftButton);
        QCOMPARE(form_->Memo1->toPlainText(), QString());
        QCOMPARE(form_->Label4->text(), QString());
        QCOMPARE(Rows(*form_), QStringList({"two 2 1", "one 1 2"}));  // the grid stays

        QTest::mouseClick(form_->Button6, Qt::LeftButton);
        QCOMPARE(form_->Results().RowCount(), 3);
        QCOMPARE(Rows(*form_), QStringList({"  ", "  "}));
        QCOMPARE(form_->StringGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString());
    }

    void progressIsCutToASmallerMaximum()
    {
        form_->Memo1->setPlainText(QStringLiteral("a b c d e f"));
        form_->Button5Click();
        form_->Memo1->setPlainText(QStringLiteral("a b"));
        form_->Button5Click();
        QCOMPARE(form_->ProgressPosition(), 2);
        QCOMPARE(form_->ProgressBar1->value(), 2);
        QCOMPARE(form_->ProgressBar1->maximum(), 2);
    }

    void cancelDuringARun()
    {
        form_->Memo1->setPlainText(LongText());
        // Messages every millisecond rather than every ten: counted on two
        // threads, the text can take little more than ten milliseconds, and
        // the second look below must still come while it is being counted.
        form_->Ranking().SetMessageInterval(std::chrono::milliseconds(1));
        bool rankDisabled = false, nestedRefused = false;
        // The first timer fires at the first word; the one it starts, a look
        // later, well into the counting.
        QTimer::singleShot(0, form_.get(), [&] {
            QTimer::singleShot(0, form_.get(), [&] {
                rankDisabled = !form_->Button5->isEnabled() && !form_->MenuItem6->isEnabled();
                const checks::Row header = checks::RowOf(form_->Results(), 0);
                form_->Button5Click();  // refused: the run goes on untouched
                nestedRefused = form_->Ranking().Busy() && checks::RowOf(form_->Results(), 0) == header;
                QVERIFY(form_->Button7->isVisible());
                QTest::mouseClick(form_->Button7, Qt::LeftButton);
            });
        });
        form_->Button5Click();
        QVERIFY(rankDisabled);
        QVERIFY(nestedRefused);
        QVERIFY(form_->Ranking().CancelRequested);
        std::int64_t counted = 0;
        for (std::int64_t r = 1; r < form_->Results().RowCount(); ++r)
            counted += std::stoll(checks::RowOf(form_->Results(), r)[1]);
        QVERIFY2(counted > 1 && counted < 2'000'000, qPrintable(QString::number(counted)));
        QCOMPARE(form_->Label4->text(), QStringLiteral("words: 2000000"));
        QVERIFY(!form_->Button7->isVisible() && !form_->ProgressBar1->isVisible());
        QVERIFY(form_->Button5->isEnabled() && form_->MenuItem6->isEnabled());
    }

    void helpAndAboutOpenOnce()
    {
        form_->MenuItem4->trigger();
        form_->MenuItem4->trigger();
        form_->MenuItem8->trigger();
        form_->MenuItem8->trigger();
        int helps = 0, abouts = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            helps += qobject_cast<TForm4*>(w) != nullptr && w->isVisible();
            abouts += qobject_cast<TForm2*>(w) != nullptr && w->isVisible();
        }
        QCOMPARE(helps, 1);
        QCOMPARE(abouts, 1);
    }

    void copySelectedCells()
    {
        form_->Memo1->setPlainText(QStringLiteral("b a b c a b"));
        form_->Button5Click();
        ResultsGrid& grid = *form_->StringGrid1;
        grid.setFocus();
        grid.selectionModel()->select(QItemSelection(grid.model()->index(0, 0), grid.model()->index(1, 2)),
                                      QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("b\t3\t1\r\na\t2\t2\r\n"));
    }

    void droppedFilesInsertTheirText()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.txt"));
        const QString binary = dir.filePath(QStringLiteral("binary.bin"));
        {
            QFile f(good);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("caf\xC3\xA9 au lait\n");
        }
        {
            QFile f(binary);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("MZ\0\0\x90", 5));
        }
        form_->Memo1->clear();
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(good)});
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.com/a.txt"))});
        QVERIFY(accepts(*form_->Memo1, drop));
        QVERIFY(!accepts(*form_->Memo1, remote));
        dropInto(*form_->Memo1, drop);
        QCOMPARE(form_->Memo1->toPlainText(), QStringLiteral("caf\u00E9 au lait\n"));

        const struct {
            QString path;
            QString failure;
        } failures[] = {
            {binary, "\"binary.bin\" holds no text"},
            {dir.filePath("missing.txt"), "File not found"},
        };
        for (const auto& f : failures) {
            QMimeData bad;
            bad.setUrls({QUrl::fromLocalFile(f.path)});
            try {
                dropInto(*form_->Memo1, bad);
                QFAIL("no failure");
            } catch (const Exception& e) {
                QCOMPARE(QString::fromStdString(e.what()), f.failure);
            }
            QCOMPARE(form_->Memo1->toPlainText(), QStringLiteral("caf\u00E9 au lait\n"));
        }
    }

    // How the program ends, each in a child process.
    void programEnds_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("output");
        QTest::newRow("File > Exit") << "exit" << "";
        QTest::newRow("closing the main window") << "close" << "";
        QTest::newRow("closing Help and About only hides them") << "close-secondary" << "still running\n";
        QTest::newRow("Exit during a run finishes the table") << "exit-during-run" << "table finished\n";
    }
    void programEnds()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, output);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(Child), scenario});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), output);
        QCOMPARE(child.exitCode(), 0);
    }

private:
    // What the text box does with a drop of `data`.
    struct Access : TextBox {
        using TextBox::canInsertFromMimeData;
        using TextBox::insertFromMimeData;
    };
    static bool accepts(TextBox& box, const QMimeData& data)
    {
        return static_cast<Access&>(box).canInsertFromMimeData(&data);
    }
    static void dropInto(TextBox& box, const QMimeData& data) { static_cast<Access&>(box).insertFromMimeData(&data); }

    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TForm2> about_;
    std::unique_ptr<TForm4> help_;
};

// As a child: starts the program's windows as the program does, ends it in
// one of the ways a user can, and says on standard output what it saw.
static int runChild(int argc, char** argv, const QString& scenario)
{
    TApplication app(argc, argv);
    TForm1 main(English());
    TForm2 about;
    TForm4 help;
    main.ShowCentred();
    QTextStream out(stdout);
    if (scenario == QLatin1String("exit")) {
        QTimer::singleShot(0, &main, [&] { main.MenuItem11->trigger(); });
    } else if (scenario == QLatin1String("close")) {
        QTimer::singleShot(0, &main, [&] { main.close(); });
    } else if (scenario == QLatin1String("close-secondary")) {
        QTimer::singleShot(0, &main, [&] {
            main.MenuItem4Click();
            main.MenuItem8Click();
            help.close();
            about.Button1Click();
        });
        QTimer::singleShot(200, &main, [&] {
            out << (Application->Terminated() ? "ended\n" : "still running\n");
            out.flush();
            main.MenuItem11Click();
        });
    } else if (scenario == QLatin1String("exit-during-run")) {
        main.Memo1->setPlainText(LongText());
        QTimer::singleShot(0, &main, [&] {
            // Fires at the run's first word and asks again for its next look.
            QTimer::singleShot(0, &main, [&] { QTimer::singleShot(0, &main, [&] { main.MenuItem11->trigger(); }); });
            main.Button5Click();
            const bool finished = checks::RowOf(main.Results(), 0)[0] == "Word" && main.Results().RowCount() > 1 &&
                                  main.Label4->text() == QLatin1String("words: 2000000") &&
                                  !main.Button7->isVisible();
            out << (finished ? "table finished\n" : "table not finished\n");
            out.flush();
        });
    }
    app.exec();
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], Child) == 0)
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    TApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
