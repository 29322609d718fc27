// The program started as a user starts it, with locale settings in its
// environment that ICU cannot use: the window comes up all the same (with the
// root collation) rather than aborting before the user sees it.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <memory>
#include <vector>

namespace {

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
    // A program that has come up waits for the user in its event loop,
    // using no CPU time; one that aborts ends.
    for (std::size_t i = 0; i < programs.size(); ++i) {
        QProcess& program = *programs[i];
        const QByteArray what = settings[i].first.toUtf8() + "=" + settings[i].second.left(20).toUtf8();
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
        QVERIFY2(program.state() == QProcess::Running,
                 (what + " ended: " + program.readAllStandardError()).constData());
        QVERIFY2(idlePolls == 5, (what + " never came to wait for the user").constData());
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        const QByteArray errors = program.readAllStandardError();
        QVERIFY2(!errors.contains("terminate called") && !errors.contains("Collation failed"),
                 (what + ": " + errors).constData());
    }
}

QTEST_GUILESS_MAIN(StartUpLocaleTest)
#include "StartUpLocaleTest.moc"
