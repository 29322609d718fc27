// The text box through the real main window, as a user drives it: a text
// pasted from the clipboard of another process, a keystroke at its end,
// scrolling to the end and back, and Rank!, side by side with lexitally-rank
// on the same text. Run it under X (xvfb-run), one text per process, so that
// the peak memory is that text's:
//
//   xvfb-run -a text_box_bench paragraph-200k|letter-1m|paragraph-5m|lines-50m [CORPORA]
//
// Prints the times in milliseconds (medians where repeated) and the peak
// memory of the process.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

#include "AboutWindow.h"
#include "Application.h"
#include "Collator.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "ResultsGrid.h"
#include "TextBox.h"
#include "Timing.h"

using namespace lexitally;
using bench::Clock;
using bench::Median;
using bench::Milliseconds;

namespace {

QByteArray ReadCorpus(const QString& corpora, const char* name)
{
    QFile file(corpora + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s: run bench/make-corpora.sh first.\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    return file.readAll().replace("\r\n", "\n");
}

// The texts of the bounds: one paragraph (an article copied without its line
// breaks), one letter, and ordinary lines.
QByteArray MakeText(const QString& kind, const QString& corpora)
{
    if (kind == QLatin1String("letter-1m"))
        return QByteArray(1'000'000, 'a');
    const QByteArray english = ReadCorpus(corpora, "en-5mb.txt");
    if (kind == QLatin1String("lines-50m"))
        return english.repeated(10);
    QByteArray paragraph = english;
    paragraph.replace('\n', ' ');
    if (kind == QLatin1String("paragraph-200k"))
        paragraph.truncate(200'000);
    else if (kind != QLatin1String("paragraph-5m"))
        return QByteArray();
    return paragraph;
}

// As the other process: owns the clipboard with the text until killed.
int ServeClipboard(int argc, char** argv, const QString& path)
{
    QGuiApplication app(argc, argv);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(file.readAll()));
    std::puts("ready");
    std::fflush(stdout);
    return QGuiApplication::exec();
}

// Sends a key to the focused box and waits until the window has handled it
// and drawn the result.
double Press(TextBox& box, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
{
    const auto start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&box, &release);
    QCoreApplication::processEvents();
    box.viewport()->repaint();
    return Milliseconds(Clock::now() - start);
}

// The most memory the process has held so far.
double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--serve-clipboard")
        return ServeClipboard(argc, argv, QString::fromLocal8Bit(argv[2]));
    Application app(argc, argv);
    const QString kind = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("paragraph-200k");
    const QString corpora = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(LEXITALLY_DEFAULT_CORPORA);
    QTemporaryFile file;
    {
        const QByteArray text = MakeText(kind, corpora);
        if (text.isEmpty()) {
            std::fprintf(stderr, "Unknown text %s\n", qPrintable(kind));
            return 2;
        }
        if (!file.open() || file.write(text) != text.size() || !file.flush())
            return 1;
    }
    const qint64 size = file.size();

    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve-clipboard"), file.fileName()});
    if (!server.waitForReadyRead(120'000))
        return 1;

    const Collator collator("en_US");
    AboutWindow about;
    HelpWindow help;
    MainWindow window(app, about, help, collator);
    window.ShowCentred();
    auto& box = *window.findChild<TextBox*>(QStringLiteral("textBox"));
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 500)
        QCoreApplication::processEvents();
    box.setFocus();
    box.clear();

    const double paste = Press(box, Qt::Key_V, Qt::ControlModifier);
    const double pasteMb = PeakMegabytes();
    // What Qt's clipboard alone takes to hand the text over, for comparison;
    // after the paste, so that its copies do not count in the paste's peak.
    auto start = Clock::now();
    const qsizetype handedOver = QApplication::clipboard()->text().size();
    const double clipboard = Milliseconds(Clock::now() - start);
    if (handedOver == 0 || box.Utf8Text().text.size() < static_cast<std::size_t>(size)) {
        std::fprintf(stderr, "The paste inserted %zu bytes of %lld\n", box.Utf8Text().text.size(),
                     static_cast<long long>(size));
        return 1;
    }
    std::vector<double> typing, scrolling, typingAtTop;
    for (int i = 0; i < 15; ++i)
        typing.push_back(Press(box, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    for (int i = 0; i < 5; ++i) {
        scrolling.push_back(Press(box, Qt::Key_Home, Qt::ControlModifier));
        typingAtTop.push_back(Press(box, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        scrolling.push_back(Press(box, Qt::Key_End, Qt::ControlModifier));
    }
    std::vector<double> dragging;
    for (int step = 0; step <= 10; ++step) {
        const auto moved = Clock::now();
        box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum() / 10 * step);
        box.viewport()->repaint();
        dragging.push_back(Milliseconds(Clock::now() - moved));
    }

    auto& grid = *window.findChild<ResultsGrid*>(QStringLiteral("resultsGrid"));
    std::vector<double> window_, cli;
    for (int i = 0; i < 5; ++i) {
        start = Clock::now();
        window.rank();
        // Until the results are drawn: a cell holding a long word costs there.
        QCoreApplication::processEvents();
        grid.viewport()->repaint();
        window_.push_back(Milliseconds(Clock::now() - start));
        QProcess rank;
        rank.setStandardOutputFile(QProcess::nullDevice());
        start = Clock::now();
        rank.start(QStringLiteral(LEXITALLY_RANK),
                   {QStringLiteral("--locale"), QStringLiteral("en_US"), file.fileName()});
        rank.waitForFinished(-1);
        cli.push_back(Milliseconds(Clock::now() - start));
    }
    server.kill();
    server.waitForFinished();

    const double peakMb = PeakMegabytes();
    const double textMb = static_cast<double>(size) / (1024.0 * 1024.0);
    std::printf("text: %s, %lld bytes\n", qPrintable(kind), static_cast<long long>(size));
    std::printf("%-44s %10.1f\n", "Qt's clipboard alone: text() (ms)", clipboard);
    std::printf("%-44s %10.1f\n", "paste until drawn (ms)", paste);
    std::printf("%-44s %10.1f\n", "keystroke at the end, median (ms)", Median(typing));
    std::printf("%-44s %10.1f\n", "keystroke at the end, slowest (ms)",
                *std::max_element(typing.begin(), typing.end()));
    std::printf("%-44s %10.1f\n", "Ctrl+Home / Ctrl+End, slowest (ms)",
                *std::max_element(scrolling.begin(), scrolling.end()));
    std::printf("%-44s %10.1f\n", "keystroke at the top, median (ms)", Median(typingAtTop));
    std::printf("%-44s %10.1f\n", "scroll bar moved by a tenth, slowest (ms)",
                *std::max_element(dragging.begin(), dragging.end()));
    std::printf("%-44s %10.1f\n", "Rank! in the window until drawn, median (ms)", Median(window_));
    std::printf("%-44s %10.1f\n", "lexitally-rank on the file, median (ms)", Median(cli));
    std::printf("%-44s %10.2f\n", "window / lexitally-rank", Median(window_) / Median(cli));
    std::printf("%-44s %10.1f\n", "peak memory after the paste (MB)", pasteMb);
    std::printf("%-44s %10.1f\n", "peak memory (MB)", peakMb);
    std::printf("%-44s %10.1f\n", "bound: 60 MB + 3x the text (MB)", 60 + 3 * textMb);
    return 0;
}
