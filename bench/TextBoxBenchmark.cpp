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
//
// What a user waits for when typing into a large text, one text per process:
//
//   xvfb-run -a text_box_bench --keystrokes
//   empty|lines-5mb|lines-50mb|short-lines-30m|short-lines-100m|paragraph-5mb|paragraph-50mb bash bench/keystrokes.sh
//   BUILD_DIR [TEXT...]     all of them, as one table
//
// The texts are made here, the same on every run: ordinary lines of words
// (5 and 50 MB), 30 and 100 million lines of "a" (60 and 200 MB), and 50 MB
// of the same words as one paragraph. Each goes in by InsertUtf8 of its
// bytes, the quickest way in (no clipboard, no UTF-16), not timed. Then at
// the start, the middle and the end, the caret placed by SetSelection and
// the view left to scroll and paint (not timed): 31 keystrokes "x", 31
// Backspaces, and 31 times "x" and Ctrl+Z, each timed from the key event to
// the repainted viewport. Prints tab-separated lines: the median and the
// slowest of each, and the box's peak memory, less the bench's own copy of
// the text while it was being inserted (keystrokes.sh subtracts the peak of
// the empty text as well).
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
#include <optional>
#include <random>
#include <string_view>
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

// A field of /proc/self/status in MB: VmRSS is the memory held now, VmHWM
// the most held since the start or the last ResetPeak. getrusage's peak
// would not do: it keeps the peak of the moment a thread last ended, which
// ResetPeak cannot lower.
double StatusMegabytes(QByteArrayView field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field) && line.size() > field.size() && line[field.size()] == ':')
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

// Lowers VmHWM to VmRSS, so that the peak measured next is of what follows.
bool ResetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Lines of words, or one paragraph of them, of at least `bytes` bytes:
// common words with a few long ones, 5 to 16 to a sentence (55 bytes on
// average), the same on every run.
QByteArray MakeWords(qsizetype bytes, bool lines)
{
    static const QByteArrayList Words =
        QByteArray(
            "the and of to a in that it was he for on with as his they be at one have this from word but what "
            "some is you or had by not all were we when your can said there each which she how their if will up "
            "other about out many then them these would write like him into time look more see number people "
            "water called long down beginning wilderness understanding nevertheless everlasting commandments "
            "generations")
            .split(' ');
    std::minstd_rand random(1611);
    QByteArray text;
    text.reserve(bytes + 256);
    while (text.size() < bytes) {
        const auto words = 5 + random() % 12;
        for (unsigned i = 0; i < words; ++i) {
            if (i > 0)
                text += ' ';
            text += Words[random() % Words.size()];
        }
        text += lines ? ".\n" : ". ";
    }
    if (!lines)
        text.chop(1);
    return text;
}

std::optional<QByteArray> MakeKeystrokeText(const QString& kind)
{
    if (kind == QLatin1String("empty"))
        return QByteArray();
    if (kind == QLatin1String("lines-5mb"))
        return MakeWords(5'000'000, true);
    if (kind == QLatin1String("lines-50mb"))
        return MakeWords(50'000'000, true);
    if (kind == QLatin1String("paragraph-5mb"))
        return MakeWords(5'000'000, false);
    if (kind == QLatin1String("paragraph-50mb"))
        return MakeWords(50'000'000, false);
    if (kind == QLatin1String("short-lines-30m"))
        return QByteArray("a\n").repeated(30'000'000);
    if (kind == QLatin1String("short-lines-100m"))
        return QByteArray("a\n").repeated(100'000'000);
    return std::nullopt;
}

// Lets the box scroll, lay out and paint whatever a change left to do.
void Settle(TextBox& box)
{
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 200)
        QCoreApplication::processEvents();
    box.viewport()->repaint();
}

// A place to type at: a boundary of characters, never between the CR and
// the LF of a line break.
qsizetype Middle(std::string_view text)
{
    std::size_t position = text.size() / 2;
    while (position > 0 && ((static_cast<unsigned char>(text[position]) & 0xC0) == 0x80 ||
                            (text[position] == '\n' && text[position - 1] == '\r')))
        --position;
    return static_cast<qsizetype>(position);
}

[[noreturn]] void Unexpected(const char* what, const char* place, std::size_t size, std::size_t expected)
{
    std::fprintf(stderr, "%s at the %s left %zu bytes, not %zu\n", what, place, size, expected);
    std::exit(1);
}

void PrintTimes(const char* place, const char* action, const std::vector<double>& times)
{
    std::printf("time\t%s\t%s\t%.3f\t%.3f\n", place, action, Median(times),
                *std::max_element(times.begin(), times.end()));
}

// The program's windows as it starts them, and the main window's text box.
struct Windows {
    explicit Windows(Application& app) : window(app, about, help, collator) { window.ShowCentred(); }
    TextBox& Box() { return *window.findChild<TextBox*>(QStringLiteral("textBox")); }

    const Collator collator{"en_US"};
    AboutWindow about;
    HelpWindow help;
    MainWindow window;
};

// The keystrokes of a user typing into `kind` through the real main window.
int MeasureKeystrokes(Application& app, const QString& kind)
{
    Windows windows(app);
    auto& box = windows.Box();
    box.setFocus();
    box.clear();
    Settle(box);

    // The bench's copy of the text counts in the peak only while the box
    // takes it in: what it adds to the memory held is taken off that peak.
    const double before = StatusMegabytes("VmRSS");
    std::optional<QByteArray> text = MakeKeystrokeText(kind);
    if (!text) {
        std::fprintf(stderr, "Unknown text %s\n", qPrintable(kind));
        return 2;
    }
    const double copyMb = StatusMegabytes("VmRSS") - before;
    const qsizetype size = text->size();
    const auto start = Clock::now();
    box.InsertUtf8(*text);
    box.viewport()->repaint();
    const double insert = Milliseconds(Clock::now() - start);
    Settle(box);
    const double insertPeakMb = StatusMegabytes("VmHWM");
    text.reset();
    std::printf("text\t%s\t%lld bytes\t%lld rows\tInsertUtf8 until drawn %.1f ms\n", qPrintable(kind),
                static_cast<long long>(size), static_cast<long long>(box.RowCount()), insert);
    std::fflush(stdout);
    const bool reset = ResetPeak();

    const auto length = [&box] { return box.Utf8Text().text.size(); };
    constexpr int Repeats = 31;
    struct Place {
        const char* name;
        qsizetype (*position)(std::string_view text);
    };
    static constexpr Place Places[] = {
        {"start", [](std::string_view) { return qsizetype(0); }},
        {"middle", Middle},
        {"end", [](std::string_view utf8) { return static_cast<qsizetype>(utf8.size()); }},
    };
    for (const Place& place : Places) {
        const qsizetype position = place.position(box.Utf8Text().text);
        box.SetSelection(position, position);
        Settle(box);
        const std::size_t unchanged = length();
        std::vector<double> typing, backspace, undo;
        for (int i = 0; i < Repeats; ++i)
            typing.push_back(Press(box, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        if (length() != unchanged + Repeats)
            Unexpected("Typing", place.name, length(), unchanged + Repeats);
        // The keystrokes just typed go again, one by one.
        for (int i = 0; i < Repeats; ++i)
            backspace.push_back(Press(box, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")));
        if (length() != unchanged)
            Unexpected("Backspace", place.name, length(), unchanged);
        for (int i = 0; i < Repeats; ++i) {
            Press(box, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            undo.push_back(Press(box, Qt::Key_Z, Qt::ControlModifier));
            if (length() != unchanged)
                Unexpected("Ctrl+Z after a keystroke", place.name, length(), unchanged);
        }
        PrintTimes(place.name, "keystroke", typing);
        PrintTimes(place.name, "ctrl+z", undo);
        PrintTimes(place.name, "backspace", backspace);
        std::fflush(stdout);
    }
    const double editPeakMb = StatusMegabytes("VmHWM");

    std::printf("peak\tinserting %.1f MB less the bench's copy %.1f MB\ttyping %s%.1f MB\n", insertPeakMb, copyMb,
                reset ? "" : "(not reset) ", editPeakMb);
    std::printf("memory\t%.1f\t%.3f\n", std::max(insertPeakMb - copyMb, editPeakMb),
                static_cast<double>(size) / (1024.0 * 1024.0));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--serve-clipboard")
        return ServeClipboard(argc, argv, QString::fromLocal8Bit(argv[2]));
    Application app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--keystrokes")
        return MeasureKeystrokes(app, QString::fromLocal8Bit(argv[2]));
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

    Windows windows(app);
    MainWindow& window = windows.window;
    auto& box = windows.Box();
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
