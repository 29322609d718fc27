// Memory running out while the main window ranks a big text: the user gets
// the "Out of memory" failure box, never a crash, and after OK the program
// goes on and ranks again. Each case runs in a child process of this same
// program whose address space is limited, once the window and its text are
// set up, to what it uses then and some room: enough for the window to go on
// (with much less, Qt's own painting cannot start its threads and hangs), not
// enough for ranking the text, which then fails while counting or later.

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <string>

#ifndef Q_OS_WIN
#include <pthread.h>
#include <sys/resource.h>
#endif

#include "AboutWindow.h"
#include "Application.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "Sanitizers.h"
#include "TableRows.h"
#include "TextBox.h"
#include "UntranslatedOutput.h"
#include "WindowParts.h"

using namespace lexitally;
using namespace lexitally::testing;

namespace {

constexpr char Child[] = "--child";

#ifndef Q_OS_WIN
// The child's, which runs on Linux only (see the test).
const Collator& English()
{
    static const Collator collator("en_US");
    return collator;
}

// `count` distinct words, each a letter sequence after `stem`, 12 to a line.
QString DistinctWords(int count, const QString& stem)
{
    QString text;
    for (int n = 0; n < count; ++n) {
        text += stem;
        for (int v = n;; v /= 26) {
            text += QChar(u'a' + v % 26);
            if (v < 26)
                break;
        }
        text += n % 12 == 11 ? QStringLiteral("\n") : QStringLiteral(" ");
    }
    return text;
}

long MappedBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stol(line.substr(7)) * 1024;
    return -1;
}

QString Rows(MainWindow& window)
{
    QStringList rows;
    for (std::int64_t r = 1; r < window.Results().RowCount(); ++r) {
        const checks::Row row = checks::RowOf(window.Results(), r);
        rows << QString::fromStdString(row[0] + " " + row[1] + " " + row[2]);
    }
    return rows.join(QStringLiteral(", "));
}
#endif

}  // namespace

class OutOfMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void rankingBeyondMemoryShowsTheBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("roomMiB");
        QTest::newRow("ASCII words, 24 MiB") << "ascii"
                                             << "24";
        QTest::newRow("ASCII words, 40 MiB") << "ascii"
                                             << "40";
        QTest::newRow("accented words, 24 MiB") << "accented"
                                                << "24";
        QTest::newRow("accented words, 40 MiB") << "accented"
                                                << "40";
    }
    void rankingBeyondMemoryShowsTheBox()
    {
#ifdef Q_OS_WIN
        // The child's address space is limited with RLIMIT_AS. Windows' own
        // limit, a job object's ProcessMemoryLimit, is one that Wine accepts
        // and does not enforce: a case with it could not be seen to work here.
        QSKIP("the memory of a child process is limited through RLIMIT_AS, which Windows does not have");
#endif
        if (AddressSanitizerOn)
            QSKIP(
                "AddressSanitizer: its shadow memory and allocator take the address space, and when the limit "
                "is reached its allocator ends the process instead of throwing std::bad_alloc");
        QFETCH(QString, text);
        QFETCH(QString, roomMiB);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(Child), text, roomMiB});
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(out, QStringLiteral("box: Out of memory.\n\nPress Ok to ignore and risk data corruption.\n"
                                     "Press Cancel to kill the program.\n"
                                     "after: b 3 1, a 2 2, c 1 3\n"));
        QCOMPARE(child.exitCode(), 0);
    }
};

#ifndef Q_OS_WIN
// As a child: the program's windows with a big text; Rank! under a limit on
// the address space; the failure box answered with OK; then a small text
// ranked once more and the program ended with Exit.
static int runChild(int argc, char** argv, const QString& kind, rlim_t room)
{
    UseUntranslatedStandardOutput();
    // Qt paints with pooled threads, up to one per processor, started when
    // first needed: under the limit below, one started late gets no room for
    // a stack of the usual 8 MiB, and the painting waits for it for ever
    // (seen with 15 processors). Qt 6.4 pools them in the global pool, Qt
    // 6.8 in one of its own: their stacks are made small for both.
    pthread_attr_t smallStacks;
    pthread_attr_init(&smallStacks);
    pthread_attr_setstacksize(&smallStacks, std::size_t{512} << 10);
    pthread_setattr_default_np(&smallStacks);
    pthread_attr_destroy(&smallStacks);
    Application app(argc, argv);
    AboutWindow about;
    HelpWindow help;
    MainWindow main(app, about, help, English());
    main.ShowCentred();
    PartOf<TextBox>(main, "textBox")
        ->setPlainText(
            DistinctWords(400'000, kind == QLatin1String("ascii") ? QStringLiteral("w") : QStringLiteral("\u00E9")));
    PartOf<TextBox>(main, "textBox")->Utf8Text();  // converted while memory lasts, as typing would have
    QTextStream out(stdout);

    rlimit unlimited{};
    getrlimit(RLIMIT_AS, &unlimited);
    const auto rankAgainAndExit = [&] {
        PartOf<TextBox>(main, "textBox")->setPlainText(QStringLiteral("b a b c a b"));
        PartOf<QPushButton>(main, "rankButton")->click();
        out << "after: " << Rows(main) << "\n";
        out.flush();
        PartOf<QAction>(main, "exitAction")->trigger();
    };
    bool reported = false;
    TheApplication().Boxes().PlayNext([&](QMessageBox& box) {
        setrlimit(RLIMIT_AS, &unlimited);
        reported = true;
        out << "box: " << box.text() << "\n";
        for (QAbstractButton* button : box.buttons())
            if (button->text() == QLatin1String("&OK"))
                button->click();
        // Once the event loop has the control back from the failed Rank!.
        QTimer::singleShot(0, &main, rankAgainAndExit);
    });
    QTimer::singleShot(0, &main, [&] {
        const rlimit limit{static_cast<rlim_t>(MappedBytes()) + room, unlimited.rlim_max};
        setrlimit(RLIMIT_AS, &limit);
        PartOf<QPushButton>(main, "rankButton")->click();
        setrlimit(RLIMIT_AS, &unlimited);
        // Rank! reports its failure itself and returns.
        if (reported)
            return;
        out << "ranked without running out of memory\n";
        rankAgainAndExit();
    });
    app.exec();
    return 0;
}
#endif

int main(int argc, char** argv)
{
#ifndef Q_OS_WIN
    if (argc == 4 && qstrcmp(argv[1], Child) == 0)
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]), std::stoul(argv[3]) << 20);
#endif
    Application app(argc, argv);
    OutOfMemoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "OutOfMemoryTest.moc"
