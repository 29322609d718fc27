// The program started as a user starts it, with locale settings in its
// environment that ICU cannot use: the window comes up all the same (with the
// root collation) rather than aborting before the user sees it. On Windows
// the program takes the user's regional format instead, and the same
// settings must leave it alone.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Whether the program has come to wait for the user: Windows tells when a
// program with windows first waits for input with none pending (a program
// that aborts or hangs never does), where Wine reports no CPU time of another
// process for the polls of Linux to watch. Then a second in which it must
// not end.
bool WaitsForTheUser(QProcess& program)
{
    const HANDLE process =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(program.processId()));
    if (process == nullptr)
        return false;
    const DWORD waited = WaitForInputIdle(process, 30000);  // within the test's time limit
    CloseHandle(process);
    return waited == 0 && !program.waitForFinished(1000);
}
#else

// The CPU time the process has used, in clock ticks, from /proc; -1 once it
// has ended.
long long CpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may itself hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13 || fields[0] == "Z")
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();  // utime, stime
}

// Whether the program has come to wait for the user: it then waits in its
// event loop, using no CPU time, where one that aborts ends.
bool WaitsForTheUser(QProcess& program)
{
    long long last = -2;
    int idlePolls = 0;
    QElapsedTimer waited;
    waited.start();
    while (idlePolls < 5 && waited.elapsed() < 60000) {
        program.waitForFinished(200);
        const long long ticks = program.state() == QProcess::NotRunning ? -1 : CpuTicks(program.processId());
        if (ticks < 0)
            break;
        idlePolls = ticks == last ? idlePolls + 1 : 0;
        last = ticks;
    }
    return idlePolls == 5;
}
#endif

}  // namespace

class StartUpLocaleTest : public QObject {
    Q_OBJECT

private slots:
    void windowComesUpWhateverTheLocale();
};

void StartUpLocaleTest::windowComesUpWhateverTheLocale()
{
    const QString tooLong(200, QLatin1Char('a'));
    const std::vector<std::pair<QString, QString>> settings = {
        {QStringLiteral("LANG"), tooLong},
        {QStringLiteral("LC_ALL"), tooLong},
        {QStringLiteral("LC_COLLATE"), QStringLiteral("sv_SE") + tooLong},
        {QStringLiteral("LC_ALL"), QStringLiteral("\x01garbage\x7F") + tooLong},
        {QStringLiteral("LANG"), QStringLiteral("sv_SE.UTF-8")},  // one that works, for comparison
    };
    // All at once: each takes a while to come up.
    std::vector<std::unique_ptr<QProcess>> programs;
    for (const auto& [variable, value] : settings) {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(variable, value);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program->setProcessEnvironment(environment);
        program->start(QStringLiteral(LEXITALLY_PROGRAM_PATH), {});
        QVERIFY2(program->waitForStarted(10000), qPrintable(program->errorString()));
        programs.push_back(std::move(program));
    }
    for (std::size_t i = 0; i < programs.size(); ++i) {
        QProcess& program = *programs[i];
        const QByteArray what = settings[i].first.toUtf8() + "=" + settings[i].second.left(20).toUtf8();
        const bool waits = WaitsForTheUser(program);
        QVERIFY2(program.state() == QProcess::Running,
                 (what + " ended: " + program.readAllStandardError()).constData());
        QVERIFY2(waits, (what + " never came to wait for the user").constData());
#ifdef Q_OS_WIN
        // terminate() asks the program's windows to close, and on the
        // offscreen platform of these tests it has none that Windows knows.
        program.kill();
#else
        program.terminate();
#endif
        QVERIFY(program.waitForFinished(10000));
        const QByteArray errors = program.readAllStandardError();
        QVERIFY2(!errors.contains("terminate called") && !errors.contains("Collation failed"),
                 (what + ": " + errors).constData());
    }
}

QTEST_GUILESS_MAIN(StartUpLocaleTest)
#include "StartUpLocaleTest.moc"
