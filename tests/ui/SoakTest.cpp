// A long session of the main window: hundreds of Rank! runs on random texts,
// with Cancel, Clear text, Clear rank, Save, edits of the text and a refused
// second Rank! fired from timers at random moments, inside a run (while it
// looks at the event queue) or between runs; Exit during the last run. After
// every run the grid must hold a consistent table and the window must be
// idle again; a run that nothing disturbed must give exactly the step-by-step
// reference's table and caption; every saved file must split into the
// table's cells and hold exactly the lines of the table it was saved from.
//
// LEXITALLY_SOAK_SECONDS bounds the session (default 60), LEXITALLY_SOAK_SEED
// picks another sequence.

#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "AboutWindow.h"
#include "Application.h"
#include "FakeWindow.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "SlowRankingRun.h"
#include "TableChecks.h"
#include "TableRows.h"
#include "TextBox.h"
#include "WindowParts.h"

using namespace lexitally;
using namespace lexitally::testing;

namespace {

const Collator& English()
{
    static const Collator collator("en_US");
    return collator;
}

int EnvironmentNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

const char* const Vocabulary[] = {"the",
                                  "The",
                                  "THE",
                                  "a",
                                  "A",
                                  "of",
                                  "and",
                                  "to",
                                  "in",
                                  "is",
                                  "it",
                                  "caf\u00E9",
                                  "CAF\u00C9",
                                  "cafe",
                                  "na\u00EFve",
                                  "\u00E9t\u00E9",
                                  "\u0434\u043E\u043C",
                                  "\u0414\u043E\u043C",
                                  "x1",
                                  "X1",
                                  "9",
                                  "10",
                                  "world!",
                                  "don't",
                                  "e-mail",
                                  "snake_case",
                                  "\u201Cquoted\u201D",
                                  "Stra\u00DFe",
                                  "strasse",
                                  "\u00E5",
                                  "aa",
                                  "zz"};
const char* const Gaps[] = {" ", " ", " ", "\n", ", ", ". ", "-", "\t", " (", ") ", "="};

QString RandomText(std::mt19937& random, int words)
{
    QString text;
    for (int i = 0; i < words; ++i) {
        text += QString::fromUtf8(Vocabulary[random() % std::size(Vocabulary)]);
        if (random() % 50 == 0)
            text += QString::number(random() % 1000);
        text += QString::fromUtf8(Gaps[random() % std::size(Gaps)]);
    }
    return text;
}

// Each line of a saved file split at its double TABs: three cells per line.
QString ParseError(const std::string& bytes, std::int64_t rows)
{
    std::int64_t lines = 0;
    for (std::size_t at = 0; at < bytes.size(); ++lines) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos)
            return QStringLiteral("a line without CR LF");
        const std::string line = bytes.substr(at, end - at);
        const std::size_t first = line.find("\t\t");
        const std::size_t second = first == std::string::npos ? first : line.find("\t\t", first + 2);
        if (second == std::string::npos || line.find('\t', second + 2) != std::string::npos ||
            line.find_first_of("\r\n") != std::string::npos)
            return QStringLiteral("line %1 is not three cells").arg(lines + 1);
        at = end + 2;
    }
    return lines == rows ? QString() : QStringLiteral("%1 lines for %2 rows").arg(lines).arg(rows);
}

}  // namespace

class SoakTest : public QObject {
    Q_OBJECT

private slots:
    void longSession();

private:
    enum class Act { Cancel, ClearText, ClearRank, Save, Edit, RankAgain, Count };

    void Save(MainWindow& window);

    QTemporaryDir folder_;
    int saves_ = 0;
};

void SoakTest::Save(MainWindow& window)
{
    const QString path = folder_.filePath(QStringLiteral("results-%1.txt").arg(saves_ % 4));
    std::string expected;
    std::int64_t rows = 0;
    QString notice;
    window.SaveDialogs().PlayNext([&](QFileDialog& dialog) {
        // The table as it is while the user picks the name is what is saved.
        expected = checks::FileLines(window.Results());
        rows = window.Results().RowCount();
        dialog.selectFile(path);
        dialog.setResult(QDialog::Accepted);
    });
    TheApplication().Boxes().PlayNext([&](QMessageBox& box) {
        notice = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    PartOf<QPushButton>(window, "saveButton")->click();
    ++saves_;
    QCOMPARE(notice, QStringLiteral("File save : ") + path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::string saved(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QCOMPARE(ParseError(saved, rows), QString());
    QVERIFY2(saved == expected, qPrintable(QStringLiteral("save %1 differs from its table").arg(saves_)));
}

void SoakTest::longSession()
{
    QVERIFY(folder_.isValid());
    const int seconds = EnvironmentNumber("LEXITALLY_SOAK_SECONDS", 60);
    const unsigned seed = static_cast<unsigned>(EnvironmentNumber("LEXITALLY_SOAK_SEED", 1));
    std::mt19937 random(seed);

    AboutWindow about;
    HelpWindow help;
    MainWindow window(TheApplication(), about, help, English());
    window.ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    int runs = 0, compared = 0, longRuns = 0, duringRun = 0;
    int fired[static_cast<int>(Act::Count)] = {};
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };

    while (elapsed() < std::chrono::seconds(seconds)) {
        // Mostly short texts; now and then one whose counting spans several
        // looks at the event queue.
        const bool longText = random() % 12 == 0;
        longRuns += longText;
        PartOf<TextBox>(window, "textBox")
            ->setPlainText(RandomText(random, longText ? 100'000 + static_cast<int>(random() % 150'000)
                                                       : static_cast<int>(random() % 300)));
        const std::string text(PartOf<TextBox>(window, "textBox")->Utf8Text().text);

        bool disturbed = false;
        int lastDelay = 0;
        const int acts = static_cast<int>(random() % 4);
        for (int k = 0; k < acts; ++k) {
            const auto act = static_cast<Act>(random() % static_cast<unsigned>(Act::Count));
            const int delay = static_cast<int>(random() % (longText ? 40 : 4));
            lastDelay = std::max(lastDelay, delay);
            disturbed =
                disturbed || act == Act::Cancel || act == Act::ClearText || act == Act::ClearRank || act == Act::Edit;
            QTimer::singleShot(delay, &window, [&, act] {
                ++fired[static_cast<int>(act)];
                duringRun += window.Ranking().Busy();
                switch (act) {
                case Act::Cancel:
                    PartOf<QPushButton>(window, "cancelButton")->click();
                    break;
                case Act::ClearText:
                    PartOf<QPushButton>(window, "clearTextButton")->click();
                    break;
                case Act::ClearRank:
                    PartOf<QPushButton>(window, "clearResultsButton")->click();
                    break;
                case Act::Save:
                    Save(window);
                    break;
                case Act::Edit:
                    PartOf<TextBox>(window, "textBox")->appendPlainText(QStringLiteral("edited The end"));
                    break;
                case Act::RankAgain:
                    window.rank();  // refused while a run counts
                    break;
                case Act::Count:
                    break;
                }
            });
        }
        PartOf<QPushButton>(window, "rankButton")->click();
        ++runs;
        // The timers that are still due fire now, all before this one.
        QEventLoop settle;
        QTimer::singleShot(lastDelay + 1, &settle, &QEventLoop::quit);
        settle.exec();
        if (QTest::currentTestFailed())
            return;

        QVERIFY(!window.Ranking().Busy());
        QVERIFY(!PartOf<QProgressBar>(window, "progressBar")->isVisible() &&
                !PartOf<QPushButton>(window, "cancelButton")->isVisible());
        QVERIFY(PartOf<QPushButton>(window, "rankButton")->isEnabled() &&
                PartOf<QAction>(window, "rankAction")->isEnabled());
        const std::string wrong = checks::Inconsistency(window.Results());
        QVERIFY2(wrong.empty(), qPrintable(QStringLiteral("run %1: ").arg(runs) + QString::fromStdString(wrong)));

        if (!disturbed && !longText && !text.empty()) {
            fakes::FakeWindow reference;
            reference.text = text;
            reference::SlowRankingRun(reference, English()).Run();
            QCOMPARE(window.Results().RowCount(), reference.table.RowCount());
            for (std::int64_t r = 0; r < reference.table.RowCount(); ++r)
                QVERIFY2(checks::RowOf(window.Results(), r) == checks::RowOf(reference.table, r),
                         qPrintable(QStringLiteral("run %1, row %2").arg(runs).arg(r)));
            QCOMPARE(PartOf<QLabel>(window, "wordCountLabel")->text().toStdString(), reference.caption);
            ++compared;
        }
    }

    // Exit while the last run counts: the run still finishes its table. Its
    // few distinct words count in a few milliseconds, so the run looks at the
    // event queue every millisecond, to look more than once.
    PartOf<TextBox>(window, "textBox")->setPlainText(RandomText(random, 2'000'000));
    window.Ranking().SetEventInterval(std::chrono::milliseconds(1));
    // The first timer fires at the run's first look at the event queue; the
    // one it starts, at a later one.
    QTimer::singleShot(
        0, &window, [&] { QTimer::singleShot(0, &window, [&] { PartOf<QAction>(window, "exitAction")->trigger(); }); });
    PartOf<QPushButton>(window, "rankButton")->click();
    ++runs;
    QVERIFY(TheApplication().Terminated());
    QCOMPARE(checks::Inconsistency(window.Results()), std::string());
    std::int64_t counted = 0;
    for (std::int64_t r = 1; r < window.Results().RowCount(); ++r)
        counted += std::stoll(std::string(window.Results().Cell(1, r)));
    QVERIFY2(counted > 0 && counted < 2'000'000, qPrintable(QString::number(counted)));
    QCOMPARE(checks::RowOf(window.Results(), 0), (checks::Row{"Word", "Frequency", "Rank"}));

    qInfo(
        "%d runs (%d long) in %.0f s, seed %u: %d compared with the reference; fired %d Cancel, %d Clear "
        "text, %d Clear rank, %d Save, %d edits, %d second Rank!, %d of them inside a run; %d files saved",
        runs, longRuns, std::chrono::duration<double>(elapsed()).count(), seed, compared, fired[0], fired[1], fired[2],
        fired[3], fired[4], fired[5], duringRun, saves_);
    QVERIFY(runs >= 100);
    QVERIFY(saves_ > 0 && duringRun > 0);
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    SoakTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SoakTest.moc"
