// The application's failure report: every failure escaping an event handler
// reaches the failure box, with the full stop rule and the two choices; Cancel,
// Escape, the close button and a failure while the box is open end the
// program at once with exit code 0. Those endings are watched in child
// processes running this same program.

#include "Application.h"
#include "Exception.h"
#include "ReferenceErrors.h"
#include "UntranslatedOutput.h"
#include "WindowParts.h"

#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

using namespace lexitally;
using namespace lexitally::testing;

namespace {

constexpr char Child[] = "--child";

const QString Choices =
    QStringLiteral("\n\nPress Ok to ignore and risk data corruption.\nPress Cancel to kill the program.");

void raise(const QString& kind, const QByteArray& message)
{
    const std::string text = message.toStdString();
    if (kind == QLatin1String("FileError"))
        throw FileError(FileErrorCode::AccessDenied, text);
    if (kind == QLatin1String("NumberFormatError"))
        throw NumberFormatError(text);
    if (kind == QLatin1String("Exception"))
        throw Exception(text);
    if (kind == QLatin1String("bad_alloc"))
        throw std::bad_alloc();
    throw std::runtime_error(text);
}

}  // namespace

class FailureReportTest : public QObject {
    Q_OBJECT

private slots:
    void failureFromAHandlerIsReported_data();
    void failureFromAHandlerIsReported();
    void failureDuringPendingEventsAbandonsOnlyItsHandler();
    void answersEndOrResumeTheProgram_data();
    void answersEndOrResumeTheProgram();
};

void FailureReportTest::failureFromAHandlerIsReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");

    QTest::newRow("file failure") << "FileError" << QByteArray("Access denied") << "Access denied." + Choices;
    QTest::newRow("unknown code") << "Exception" << QByteArray("Unknown Run-Time error : 036")
                                  << "Unknown Run-Time error : 036." + Choices;
    QTest::newRow("full stop kept") << "Exception" << QByteArray("Done.") << "Done." + Choices;
    QTest::newRow("empty text") << "Exception" << QByteArray() << Choices;
    QTest::newRow("conversion") << "NumberFormatError" << QByteArray("\"\" is an invalid integer")
                                << "\"\" is an invalid integer." + Choices;
    QTest::newRow("non-ASCII") << "NumberFormatError" << QByteArray("\"\xC3\xA9t\xC3\xA9\" is an invalid integer")
                               << QString::fromUtf8("\"été\" is an invalid integer.") + Choices;
    QTest::newRow("memory") << "bad_alloc" << QByteArray() << "Out of memory." + Choices;
    QTest::newRow("standard exception") << "runtime_error" << QByteArray("boom") << "boom." + Choices;
}

void FailureReportTest::failureFromAHandlerIsReported()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, message);
    QFETCH(QString, text);

    QStringList shown;
    TheApplication().Boxes().PlayNext([&](QMessageBox& box) {
        shown << box.text();
        QCOMPARE(box.icon(), QMessageBox::Critical);
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QTest::keyClick(&box, Qt::Key_Return);
    });
    bool abandoned = true;
    QTimer::singleShot(0, this, [&] {
        raise(kind, message);
        abandoned = false;
    });
    QTRY_COMPARE(shown, QStringList{text});
    QVERIFY(abandoned);
    // The event loop goes on as before.
    bool later = false;
    QTimer::singleShot(0, this, [&] { later = true; });
    QTRY_VERIFY(later);
}

void FailureReportTest::failureDuringPendingEventsAbandonsOnlyItsHandler()
{
    // As in a ranking run: a handler lets pending events be processed, and
    // one of those handlers fails. The box appears at once; the outer handler
    // then goes on.
    bool outerFinished = false;
    bool innerFinished = false;
    bool outerRunningAtBox = false;
    TheApplication().Boxes().PlayNext([&](QMessageBox& box) {
        outerRunningAtBox = !outerFinished;
        QCOMPARE(box.text(), QStringLiteral("Disk Full.") + Choices);
        box.button(QMessageBox::Ok)->click();
    });
    QTimer::singleShot(0, this, [&] {
        QTimer::singleShot(0, this, [&] {
            throw FileError(FileErrorCode::DiskFull, "Disk Full");
            innerFinished = true;
        });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        outerFinished = true;
    });
    QTRY_VERIFY(outerFinished);
    QVERIFY(outerRunningAtBox);
    QVERIFY(!innerFinished);
}

void FailureReportTest::answersEndOrResumeTheProgram_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");

    // "resumed" comes from the event loop after the report; "cleaned up" would
    // show that the program ended in an orderly way rather than at once.
    QTest::newRow("OK button") << "OK" << 3 << "box\nresumed\ncleaned up\n";
    QTest::newRow("Enter") << "Enter" << 3 << "box\nresumed\ncleaned up\n";
    QTest::newRow("Cancel button") << "Cancel" << 0 << "box\n";
    QTest::newRow("Escape") << "Escape" << 0 << "box\n";
    QTest::newRow("close button") << "close" << 0 << "box\n";
    QTest::newRow("failure while the box is open") << "fail again" << 0 << "box\n";
    QTest::newRow("after termination was requested") << "after exit" << 3 << "resumed\ncleaned up\n";
    // Terminate inside a handler that goes on processing events, as "Exit"
    // during a ranking run does: the loop ends only once that handler is done.
    QTest::newRow("termination ends the loop after the handler")
        << "terminate" << 0 << "handler finished\nloop ended\ncleaned up\n";
}

void FailureReportTest::answersEndOrResumeTheProgram()
{
    QFETCH(QString, scenario);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(Child), scenario});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), output);
    QCOMPARE(child.exitCode(), exitCode);
}

// As a child: raises one failure from an event handler and answers the box
// that appears as `scenario` says, reporting on standard output what happens.
static int runChild(int argc, char** argv, const QString& scenario)
{
    UseUntranslatedStandardOutput();
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // an abrupt end loses nothing already said
    static const struct Farewell {
        ~Farewell() { std::printf("cleaned up\n"); }
    } farewell;

    Application app(argc, argv);
    // No main window here: the box is the only one, and closing it must not
    // end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    bool raised = false;

    QPointer<QMessageBox> answered;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (raised) {  // the report is over and the event loop runs again
                std::printf("resumed\n");
                std::exit(3);
            }
            return;
        }
        if (box == answered)
            return;
        answered = box;
        std::printf("box\n");
        if (scenario == QLatin1String("OK") || scenario == QLatin1String("Cancel")) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text().remove(QLatin1Char('&')) == scenario)
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        } else if (scenario == QLatin1String("Enter")) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (scenario == QLatin1String("Escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (scenario == QLatin1String("close")) {
            box->windowHandle()->close();
        } else if (scenario == QLatin1String("fail again")) {
            throw Exception("second failure");
        }
    });
    watch.start(20);

    if (scenario == QLatin1String("terminate")) {
        QTimer::singleShot(0, [&] {
            TheApplication().Terminate();
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            std::printf("handler finished\n");
        });
        QTimer::singleShot(10000, [] { std::_Exit(9); });
        const int code = app.exec();
        std::printf("loop ended\n");
        return code;
    }
    if (scenario == QLatin1String("after exit"))
        app.Terminate();
    QTimer::singleShot(0, [&] {
        raised = true;
        throw FileError(FileErrorCode::AccessDenied, "Access denied");
    });
    // Never hangs a test run: no answer within this time is a failure.
    QTimer::singleShot(10000, [] { std::_Exit(9); });
    app.exec();
    return 4;  // the loop must not end by itself
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], Child) == 0)
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    Application app(argc, argv);
    FailureReportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FailureReportTest.moc"
