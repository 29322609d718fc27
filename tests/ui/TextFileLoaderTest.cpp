// The reading of files dropped on the text box: several files join as
// lexitally-rank joins them, so that the window and the command line rank the
// same words; a file that holds no text is refused once its first bytes tell,
// and a text past what the memory free allows once it passes that.
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Application.h"
#include "JoinedInput.h"
#include "SystemMemory.h"
#include "TextBox.h"
#include "TextBoxBytes.h"
#include "TextFileLoader.h"
#include "WindowParts.h"

using namespace lexitally;
using namespace lexitally::testing;

namespace {

// The box's text as the ranking reads it.
QByteArray Ranked(const TextBox& box)
{
    const InputText input = box.Utf8Text();
    return QByteArray(input.text.data(), static_cast<qsizetype>(input.text.size()));
}

// A drop of `urls`, as the window delivers it: a drag enters the box's
// viewport, which takes it, and is dropped there.
void DropInto(TextBox& box, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &drop);
}

// `size` bytes of a program's or an image's kind: random, NULs among them.
QByteArray RandomBytes(qsizetype size)
{
    std::mt19937_64 random(20240611);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random() >> 56);
    return bytes;
}

QByteArray Words(qsizetype size)
{
    QByteArray text = QByteArrayLiteral("some words of a long text\n").repeated(size / 26 + 1);
    text.truncate(size);
    return text;
}

// ASCII `text` in UTF-16LE, without a mark.
QByteArray Utf16Le(const QByteArray& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const char c : text)
        bytes.append(c).append('\0');
    return bytes;
}

// A load by a loader of its own, whose failure box it answers with OK,
// keeping the box's text.
class LoadWatch {
public:
    explicit LoadWatch(TextFileLoader::MemoryGauge availableMemory = AvailableMemory)
        : loader_(new TextFileLoader(&window_, std::move(availableMemory))), loaded_(loader_, &TextFileLoader::Loaded)
    {}
    // The player of a box that never came is taken back, so that the next
    // watch gets the next box.
    ~LoadWatch()
    {
        loader_->Cancel();
        if (!box_->shown)
            TheApplication().Boxes().ShowNotice(QString());
    }
    LoadWatch(const LoadWatch&) = delete;
    LoadWatch& operator=(const LoadWatch&) = delete;

    void Start(const QStringList& paths)
    {
        TheApplication().Boxes().PlayNext([box = box_](QMessageBox& shown) {
            box->shown = true;
            box->text = shown.text();
            shown.button(QMessageBox::Ok)->click();
        });
        loader_->Load(paths);
    }
    bool Done() const { return box_->shown || !loaded_.isEmpty(); }
    // The failure box's text, or none.
    const QString& Failure() const { return box_->text; }
    QByteArray Loaded() const { return loaded_.isEmpty() ? QByteArray() : loaded_.first().first().toByteArray(); }
    TextFileLoader& Loader() { return *loader_; }

    // The failure box's text for a failure of `text`.
    static QString FailureBox(const char* text)
    {
        return Application::FailureText(Exception(text)).replace(u'\r', u'\n');
    }

private:
    struct Box {
        bool shown = false;
        QString text;
    };

    QWidget window_;
    TextFileLoader* loader_;  // a child of the window
    QSignalSpy loaded_;
    std::shared_ptr<Box> box_ = std::make_shared<Box>();
};

}  // namespace

class TextFileLoaderTest : public QObject {
    Q_OBJECT

private slots:
    // Dropped together, files read as lexitally-rank --encoding=auto reads
    // the same files (cli::JoinedInput, the command line's own route): a line
    // break between two files whatever their ends, each file's mark its own.
    // The box keeps every line break as CR LF.
    void severalFilesJoinAsTheCommandLineJoinsThem_data()
    {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QByteArray>("ranked");
        QTest::newRow("two plain files") << QByteArrayList{"hello", "world"} << QByteArray("hello\r\nworld");
        QTest::newRow("the first ending in LF")
            << QByteArrayList{"hello\n", "world"} << QByteArray("hello\r\n\r\nworld");
        QTest::newRow("the first ending in CR LF")
            << QByteArrayList{"hello\r\n", "world"} << QByteArray("hello\r\n\r\nworld");
        QTest::newRow("a lone CR at the end of one, an LF at the start of the next")
            << QByteArrayList{"hello\r", "\nworld"} << QByteArray("hello\r\n\r\n\r\nworld");
        QTest::newRow("the second with UTF-8's mark")
            << QByteArrayList{"hello", "\xEF\xBB\xBFworld"} << QByteArray("hello\r\nworld");
        QTest::newRow("the second in UTF-16LE with its mark")
            << QByteArrayList{"hello", QByteArray("\xFF\xFEw\0\xF6\0r\0l\0d\0", 12)}
            << QByteArray("hello\r\nw\xC3\xB6rld");
        QTest::newRow("a file of one empty line between two")
            << QByteArrayList{"hello", "\n", "world"} << QByteArray("hello\r\n\r\n\r\nworld");
        QTest::newRow("the first in Windows-1252")
            << QByteArrayList{"caf\xE9", "au lait"} << QByteArray("caf\xC3\xA9\r\nau lait");
    }
    void severalFilesJoinAsTheCommandLineJoinsThem()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QByteArray, ranked);
        QTemporaryDir dir;
        std::vector<std::string> names;
        QList<QUrl> urls;
        for (qsizetype i = 0; i < files.size(); ++i) {
            QFile f(dir.filePath(QStringLiteral("%1.txt").arg(i + 1)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(files[i]);
            names.push_back(QFile::encodeName(f.fileName()).toStdString());
            urls << QUrl::fromLocalFile(f.fileName());
        }
        std::string joined;
        cli::JoinedInput({TextDecoding::Rule::Kind::Detected, "windows-1252"}).Read(names, [&](std::string_view piece) {
            joined += piece;
        });
        // The box's own line breaks, as InsertUtf8 makes them.
        QCOMPARE(TextBoxBytes::WithCrLf(TextBoxBytes::FromUtf8(QByteArray::fromStdString(joined))), ranked);

        TextBox box;
        box.resize(300, 200);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto* loader = box.findChild<TextFileLoader*>();
        QVERIFY(loader != nullptr);
        DropInto(box, urls);
        QVERIFY(loader->Loading());
        QTRY_VERIFY(!loader->Loading());
        QCOMPARE(Ranked(box), ranked);
    }

    // What holds no text is refused as soon as a piece of it tells, not once
    // it has been read whole: a 300 MB program took 568 MB before it was
    // refused, and /proc/self/pagemap, which tells no size and gives 256 GiB
    // of page entries, took memory until the kernel ended the program.
    void noTextIsRefusedOnceItsBytesTell_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // empty for pagemap
        QTest::addColumn<QString>("failure");
        // Where the bytes tell, and what may be read past it.
        QTest::addColumn<qint64>("readPast");
        QTest::addColumn<qint64>("readAtMost");
        constexpr qsizetype Size = 16 << 20;
        constexpr qsizetype Start = 2 << 20;
        // Four of the loader's blocks of 256 KiB.
        constexpr qint64 Blocks = 1 << 20;
        QTest::newRow("a program's bytes") << RandomBytes(Size) << "\"file.bin\" holds no text" << 0LL << Blocks;
        QTest::newRow("text, then a NUL") << Words(Start) + QByteArray(1, '\0') + Words(Size - Start)
                                          << "\"file.bin\" holds no text" << qint64(Start) << Start + Blocks;
        QTest::newRow("text, then a program's bytes")
            << Words(Start) + RandomBytes(Size - Start) << "\"file.bin\" holds no text" << qint64(Start)
            << Start + Blocks;
        // A lone low surrogate: no character in UTF-16, and no NUL either.
        QTest::newRow("passing for UTF-16 without a mark, then no UTF-16")
            << Utf16Le(Words(Start)) + QByteArray("\x00\xDC", 2) + Utf16Le(Words(Size)) << "\"file.bin\" holds no text"
            << qint64(2 * Start) << 2 * Start + Blocks;
        QTest::newRow("/proc/self/pagemap") << QByteArray() << "\"pagemap\" holds no text" << 0LL << Blocks;
    }
    void noTextIsRefusedOnceItsBytesTell()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, failure);
        QFETCH(qint64, readPast);
        QFETCH(qint64, readAtMost);
        QTemporaryDir dir;
        QString path = QStringLiteral("/proc/self/pagemap");
        if (!bytes.isEmpty()) {
            path = dir.filePath(QStringLiteral("file.bin"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        LoadWatch watch;
        watch.Start({path});
        // Read whole, pagemap would never end.
        QTRY_VERIFY_WITH_TIMEOUT(watch.Done() || watch.Loader().BytesRead() > quint64(readAtMost), 30000);
        QCOMPARE_GT(watch.Loader().BytesRead(), quint64(readPast));
        QCOMPARE_LE(watch.Loader().BytesRead(), quint64(readAtMost));
        QCOMPARE(watch.Failure(), LoadWatch::FailureBox(failure.toUtf8().constData()));
    }

    // The text of a load may not pass a quarter of the memory free when it
    // starts, whether one file or several give it, whether a file tells its
    // size or not (a file of /proc tells 0); it is the text that counts, not
    // the bytes. Here the memory free is said to be 4000 bytes.
    void textPastTheMemoryFreeIsRefused_data()
    {
        QTest::addColumn<QByteArrayList>("files");  // written as 1.txt, 2.txt...
        QTest::addColumn<QStringList>("others");    // read after them
        QTest::addColumn<qint64>("memory");         // -1: the system does not tell
        QTest::addColumn<QString>("failure");       // none when loaded
        QTest::addColumn<qint64>("loaded");         // the size of the text loaded
        constexpr qint64 Memory = 4000;
        const QString tooLarge =
            QStringLiteral(" is too large to load: the text passed 1.0 KB, a quarter of the memory free");
        QTest::newRow("a file at the bound")
            << QByteArrayList{Words(1000)} << QStringList() << Memory << QString() << 1000LL;
        QTest::newRow("a file a byte past it")
            << QByteArrayList{Words(1001)} << QStringList() << Memory << "\"1.txt\"" + tooLarge << 0LL;
        QTest::newRow("two files at the bound together, their line break included")
            << QByteArrayList{Words(499), Words(499)} << QStringList() << Memory << QString() << 1000LL;
        QTest::newRow("two files past it together")
            << QByteArrayList{Words(499), Words(500)} << QStringList() << Memory << "\"2.txt\"" + tooLarge << 0LL;
        QTest::newRow("UTF-16 of twice the bound in bytes, at it in text")
            << QByteArrayList{"\xFF\xFE" + Utf16Le(Words(1000))} << QStringList() << Memory << QString() << 1000LL;
        QTest::newRow("a file of /proc, which tells no size")
            << QByteArrayList() << QStringList{QStringLiteral("/proc/self/maps")} << Memory << "\"maps\"" + tooLarge
            << 0LL;
        QTest::newRow("a file of /proc after a short one")
            << QByteArrayList{Words(10)} << QStringList{QStringLiteral("/proc/self/maps")} << Memory
            << "\"maps\"" + tooLarge << 0LL;
        QTest::newRow("the memory free untold: no bound")
            << QByteArrayList{Words(100'000)} << QStringList() << -1LL << QString() << 100'000LL;
    }
    void textPastTheMemoryFreeIsRefused()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QStringList, others);
        QFETCH(qint64, memory);
        QFETCH(QString, failure);
        QFETCH(qint64, loaded);
        QTemporaryDir dir;
        QStringList paths;
        for (qsizetype i = 0; i < files.size(); ++i) {
            QFile f(dir.filePath(QStringLiteral("%1.txt").arg(i + 1)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(files[i]);
            paths << f.fileName();
        }
        paths << others;
        LoadWatch watch([memory]() -> std::optional<std::uint64_t> {
            if (memory < 0)
                return std::nullopt;
            return std::uint64_t(memory);
        });
        watch.Start(paths);
        QTRY_VERIFY(watch.Done());
        if (failure.isEmpty()) {
            QCOMPARE(watch.Failure(), QString());
            QCOMPARE(watch.Loaded().size(), loaded);
        } else {
            QCOMPARE(watch.Failure(), LoadWatch::FailureBox(failure.toUtf8().constData()));
            QVERIFY(watch.Loaded().isNull());
        }
    }
};

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TextFileLoaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TextFileLoaderTest.moc"
