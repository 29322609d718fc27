// The "Rank!" command through the real main window (offscreen), side by side
// with the same ranking through stand-in hooks, on the same text in the same
// process; and how soon a Cancel sent while counting is honoured.
//
//   gui_bench [TEXT]    (default: bench/corpora/en-5mb.txt)
//
// Prints medians over repeated runs and their ratio.
#include <QApplication>
#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "AboutWindow.h"
#include "Application.h"
#include "Collator.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "RankingRun.h"
#include "ResultsTable.h"
#include "StandInHooks.h"
#include "TextBox.h"
#include "Timing.h"

using namespace lexitally;
using bench::Clock;
using bench::Median;
using bench::Milliseconds;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(LEXITALLY_DEFAULT_CORPORA "/en-5mb.txt");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s: run bench/make-corpora.sh first.\n", qPrintable(path));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const Collator collator("en_US");

    AboutWindow about;
    HelpWindow help;
    MainWindow window(app, about, help, collator);
    window.ShowCentred();
    const auto loadStart = Clock::now();
    window.findChild<TextBox*>(QStringLiteral("textBox"))->setPlainText(QString::fromUtf8(bytes));
    const double loadMs = Milliseconds(Clock::now() - loadStart);
    QCoreApplication::processEvents();
    // The first Rank! after a change converts the text; later ones reuse it.
    auto firstStart = Clock::now();
    window.rank();
    const double firstMs = Milliseconds(Clock::now() - firstStart);
    // The text as the window hands it over, so that both rank the same bytes.
    const InputText input = window.findChild<TextBox*>(QStringLiteral("textBox"))->Utf8Text();
    const std::string text(input.text);

    constexpr int Runs = 15;
    std::vector<double> gui, engine;
    StandInHooks hooks(text);
    RankingRun run(hooks, collator);
    run.SetEventInterval(MainWindow::EventInterval);
    for (int i = 0; i < Runs; ++i) {
        auto start = Clock::now();
        window.rank();
        gui.push_back(Milliseconds(Clock::now() - start));
        start = Clock::now();
        run.Run();
        engine.push_back(Milliseconds(Clock::now() - start));
    }

    // Cancel as a user's click arrives: posted from outside while the run
    // counts, picked up at the run's next look at the event queue. A text
    // eight times as long keeps the counting busy long enough.
    QString longer;
    for (int i = 0; i < 8; ++i)
        longer += QString::fromUtf8(bytes);
    window.findChild<TextBox*>(QStringLiteral("textBox"))->setPlainText(longer);
    std::vector<double> cancel;
    for (int i = 0; i < 7; ++i) {
        Clock::time_point sent;
        std::thread clicker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            sent = Clock::now();
            QMetaObject::invokeMethod(&window, &MainWindow::cancelRun, Qt::QueuedConnection);
        });
        window.rank();
        const auto returned = Clock::now();
        clicker.join();
        cancel.push_back(Milliseconds(returned - sent));
    }

    std::printf("text: %s, %lld bytes, %zu rows; putting it into the text box took %.1f ms\n", qPrintable(path),
                static_cast<long long>(text.size()), static_cast<std::size_t>(window.Results().RowCount() - 1), loadMs);
    std::printf("%-34s %10s\n", "median of runs", "ms");
    std::printf("%-34s %10.2f\n", "first Rank! after loading the text", firstMs);
    std::printf("%-34s %10.2f\n", "Rank! in the window", Median(gui));
    std::printf("%-34s %10.2f\n", "the engine with stand-in hooks", Median(engine));
    std::printf("%-34s %10.2f\n", "window / engine", Median(gui) / Median(engine));
    std::printf("%-34s %10.2f\n", "Cancel sent -> Rank! returned", Median(cancel));
    return 0;
}
