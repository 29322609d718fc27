// The reading of files dropped on the text box: several files join as
// lexitally-rank joins them, so that the window and the command line rank the
// same words.
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <string>
#include <vector>

#include "Application.h"
#include "JoinedInput.h"
#include "TextBox.h"
#include "TextBoxBytes.h"
#include "TextFileLoader.h"

using namespace lexitally;

namespace {

// The box's text as the ranking reads it.
QByteArray Ranked(const TextBox& box)
{
    const InputText input = box.Utf8Text();
    return QByteArray(input.text.data(), static_cast<qsizetype>(input.text.size()));
}

// What the box does with a drop, called directly so that a failure reaches
// the test.
struct DropTarget : TextBox {
    using TextBox::dropEvent;
};

void DropInto(TextBox& box, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<DropTarget&>(box).dropEvent(&drop);
}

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
};

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TextFileLoaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TextFileLoaderTest.moc"
