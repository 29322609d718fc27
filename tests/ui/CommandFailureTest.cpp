// A command that fails reports its failure where it runs: the failure box
// comes, with the same text and the same answers as ever, while the failure
// never leaves the slot or the queued call through Qt into the event loop.
// The application here notes every failure that reaches notify on its way;
// the commands of the main window and the delivery of dropped files must
// leave it none. The endings the answers bring are watched in child
// processes running this same program.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "AboutWindow.h"
#include "Application.h"
#include "Exception.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "TableRows.h"
#include "TextBox.h"
#include "UntranslatedOutput.h"
#include "WindowParts.h"

using namespace lexitally;
using namespace lexitally::testing;

namespace {

constexpr char Child[] = "--child";

// While set, on the thread that set it: the first allocation of at least this
// many bytes fails, as when memory is exhausted; then allocations succeed
// again.
thread_local std::size_t failingSize = 0;

}  // namespace

// Every form of the global new and delete, so that none comes from elsewhere.
void* operator new(std::size_t size)
{
    if (failingSize != 0 && size >= failingSize) {
        failingSize = 0;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

// The program's application, but for one thing: a failure that reaches
// notify from a handler is noted before it is reported as the program
// reports it.
class WatchedApplication : public Application {
public:
    using Application::Application;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const Exception& failure) {
            escaped_ << QString::fromUtf8(failure.what());
            ReportFailure(failure);
        } catch (const std::bad_alloc&) {
            escaped_ << QStringLiteral("bad_alloc");
            ReportFailure(OutOfMemoryError());
        } catch (const std::exception& failure) {
            escaped_ << QString::fromUtf8(failure.what());
            ReportFailure(Exception(failure.what()));
        }
        return false;
    }

    // The failures that reached notify, and forgets them.
    QStringList TakeEscaped() { return std::exchange(escaped_, {}); }

private:
    QStringList escaped_;
};

WatchedApplication& TheWatchedApplication() { return static_cast<WatchedApplication&>(TheApplication()); }

const Collator& English()
{
    static const Collator collator("en_US");
    return collator;
}

// `count` distinct words: enough for the ranking's tables to need memory of
// their own, well over a MiB.
QString DistinctWords(int count)
{
    QString text;
    for (int n = 0; n < count; ++n)
        text += QStringLiteral("w%1 ").arg(n);
    return text;
}

QStringList Rows(MainWindow& window)
{
    QStringList rows;
    for (std::int64_t r = 1; r < window.Results().RowCount(); ++r) {
        const checks::Row row = checks::RowOf(window.Results(), r);
        rows << QString::fromStdString(row[0] + " " + row[1] + " " + row[2]);
    }
    return rows;
}

// The failure box's text for `text`, line breaks as the box shows them.
QString FailureBox(const QString& text)
{
    return Application::FailureText(Exception(text.toStdString())).replace(u'\r', u'\n');
}

// A drop of the file at `path`, as the window delivers it: a drag enters the
// box's viewport, which takes it, and is dropped there. The file is read on
// the loader's thread, whose failure comes back in a queued call.
void DropInto(TextBox& box, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &drop);
}

// The program's windows, with a way to make a command fail.
struct Windows {
    AboutWindow about;
    HelpWindow help;
    MainWindow main{TheApplication(), about, help, English()};

    // Runs `command` the way the user does, from the event loop, and makes it
    // fail: "save button" and "save action" save into a folder of `folder`
    // that does not exist, "rank button" and "rank action" run out of memory
    // while ranking, "drop NAME" drops the file NAME of `folder`, which
    // cannot be read.
    void FailCommand(const QString& command, const QString& folder)
    {
        if (command.startsWith(QLatin1String("save"))) {
            main.SaveDialogs().PlayNext([folder](QFileDialog& dialog) {
                dialog.selectFile(folder + QStringLiteral("/missing/results.txt"));
                dialog.setResult(QDialog::Accepted);
            });
        }
        auto* box = PartOf<TextBox>(main, "textBox");
        if (command.startsWith(QLatin1String("rank"))) {
            box->setPlainText(DistinctWords(200'000));
            box->Utf8Text();  // converted before memory runs out, as typing would have
        }
        if (command.startsWith(QLatin1String("drop"))) {
            DropInto(*box, folder + QLatin1Char('/') + command.mid(5));
            return;
        }
        const QByteArray name = command.section(QLatin1Char(' '), 0, 0).toLatin1();
        const bool button = command.endsWith(QLatin1String("button"));
        const bool outOfMemory = name == "rank";
        QTimer::singleShot(0, &main, [this, name, button, outOfMemory] {
            if (outOfMemory)
                failingSize = 1 << 20;
            if (button)
                QTest::mouseClick(PartOf<QPushButton>(main, (name + "Button").constData()), Qt::LeftButton);
            else
                PartOf<QAction>(main, (name + "Action").constData())->trigger();
            failingSize = 0;
        });
    }
};

}  // namespace

class CommandFailureTest : public QObject {
    Q_OBJECT

private slots:
    void failureIsReportedWhereTheCommandRuns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("failure");
        QTest::newRow("Save") << "save button"
                              << "Invalid filename";
        QTest::newRow("File > Save Results") << "save action"
                                             << "Invalid filename";
        QTest::newRow("Rank!, memory exhausted") << "rank button"
                                                 << "Out of memory";
        QTest::newRow("Actions > Rank!, memory exhausted") << "rank action"
                                                           << "Out of memory";
        QTest::newRow("a dropped folder") << "drop folder"
                                          << "\"folder\" is a folder, not a text file";
        QTest::newRow("a dropped file that is gone") << "drop gone.txt"
                                                     << "File not found";
    }
    void failureIsReportedWhereTheCommandRuns()
    {
        QFETCH(QString, command);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        Windows windows;
        windows.main.ShowCentred();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.main));
        TheWatchedApplication().TakeEscaped();

        QStringList shown;
        TheApplication().Boxes().PlayNext([&](QMessageBox& box) {
            shown << box.text();
            box.button(QMessageBox::Ok)->click();
        });
        windows.FailCommand(command, dir.path());
        QTRY_COMPARE(shown, QStringList{FailureBox(failure)});
        QCOMPARE(TheWatchedApplication().TakeEscaped(), QStringList());

        // After OK the window goes on: Rank! ranks anew.
        PartOf<TextBox>(windows.main, "textBox")->setPlainText(QStringLiteral("b a b c a b"));
        QTest::mouseClick(PartOf<QPushButton>(windows.main, "rankButton"), Qt::LeftButton);
        QCOMPARE(Rows(windows.main), (QStringList{"b 3 1", "a 2 2", "c 1 3"}));
        QCOMPARE(TheWatchedApplication().TakeEscaped(), QStringList());
    }

    // The box's own rules, for a failure a command reports: OK goes on,
    // Cancel ends the program at once with exit code 0.
    void answersEndOrResumeTheProgram_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("Save, OK") << "save button"
                                  << "OK" << 3 << "box\nresumed\n";
        QTest::newRow("Save, Cancel") << "save button"
                                      << "Cancel" << 0 << "box\n";
        QTest::newRow("a dropped folder, OK") << "drop folder"
                                              << "OK" << 3 << "box\nresumed\n";
        QTest::newRow("a dropped folder, Cancel") << "drop folder"
                                                  << "Cancel" << 0 << "box\n";
    }
    void answersEndOrResumeTheProgram()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(Child), command, answer, dir.path()});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), output);
        QCOMPARE(child.exitCode(), exitCode);
    }
};

// As a child: the program's windows; `command` fails, its box is answered
// with `answer`, and standard output says what follows.
static int runChild(int argc, char** argv, const QString& command, const QString& answer, const QString& folder)
{
    UseUntranslatedStandardOutput();
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // an abrupt end loses nothing already said
    WatchedApplication app(argc, argv);
    Windows windows;
    windows.main.ShowCentred();
    app.Boxes().PlayNext([&](QMessageBox& box) {
        std::printf("box\n");
        box.button(answer == QLatin1String("OK") ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        QTimer::singleShot(0, [&] {
            std::printf("resumed\n");
            std::exit(app.TakeEscaped().isEmpty() ? 3 : 4);
        });
    });
    QTimer::singleShot(0, &windows.main, [&] { windows.FailCommand(command, folder); });
    QTimer::singleShot(10000, [] { std::_Exit(9); });
    app.exec();
    return 5;  // the loop must not end by itself
}

int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], Child) == 0)
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]));
    WatchedApplication app(argc, argv);
    CommandFailureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CommandFailureTest.moc"
