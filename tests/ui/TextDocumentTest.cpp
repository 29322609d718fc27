// The text box's document and its height map on their own, against plain
// models: random edits, undos and redos of texts of every shape, after each
// of which the document holds the model's bytes, counts the model's
// characters, and is cut into the same pieces as a document given its text
// afresh; each change it reports, applied to the pieces before it, gives the
// pieces after it, which is what the layouts rely on; and the height map
// gives the rows of a list of every piece's rows, measured or estimated.
#include <QRandomGenerator>
#include <QtTest>

#include <vector>

#include "HeightMap.h"
#include "TextDocument.h"

using namespace lexitally;

namespace {

std::vector<qsizetype> PieceStarts(const TextDocument& document)
{
    std::vector<qsizetype> starts;
    for (std::size_t i = 0; i < document.PieceCount(); ++i)
        starts.push_back(document.PieceStart(i));
    return starts;
}

// Random text as the box keeps it: CR LF line breaks, valid UTF-8.
QByteArray RandomText(QRandomGenerator& random, int shape, qsizetype size)
{
    static const QByteArray pieces[] = {"a", "bc ", " ", "\t", "\r\n", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"};
    QByteArray text;
    while (text.size() < size) {
        switch (shape) {
        case 0:  // short lines
            text += random.bounded(2) ? QByteArray("x\r\n") : QByteArray("\r\n");
            break;
        case 1:  // a long line without spaces, of characters of every length
            text += pieces[random.bounded(2) ? 0 : 5 + random.bounded(3)];
            break;
        default:  // anything
            text += pieces[random.bounded(8)];
            break;
        }
    }
    return text;
}

// A position between two characters, never inside CR LF.
qsizetype RandomBoundary(QRandomGenerator& random, const QByteArray& text)
{
    qsizetype at = random.bounded(text.size() + 1);
    while (at > 0 && at < text.size() &&
           ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 || (text[at] == '\n' && text[at - 1] == '\r')))
        --at;
    return at;
}

qsizetype Utf16Characters(const QByteArray& text)
{
    return QString::fromUtf8("a" + text).mid(1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).size();
}

}  // namespace

class TextDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void randomEdits_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("size");
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u}) {
            QTest::addRow("short lines, seed %u", seed) << 0 << 6000 << seed;
            QTest::addRow("a long line without spaces, seed %u", seed) << 1 << 9000 << seed;
            QTest::addRow("anything, seed %u", seed) << 2 << 9000 << seed;
        }
        QTest::addRow("many short lines") << 0 << 100'000 << 7u;
    }
    void randomEdits()
    {
        QFETCH(int, shape);
        QFETCH(int, size);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        TextDocument document;
        QByteArray model = RandomText(random, shape, size);
        document.Reset(model, false);
        constexpr qsizetype PerRow = 30;
        HeightMap heights(document);
        heights.Reestimate(PerRow);
        const auto estimate = [&](std::size_t piece) {
            const qsizetype bytes = document.PieceEnd(piece) - document.PieceStart(piece);
            return bytes <= 0 ? 1 : static_cast<int>(1 + (bytes - 1) / PerRow);
        };
        // Every piece's rows, and whether they were measured.
        std::vector<std::pair<int, bool>> rows;
        for (std::size_t i = 0; i < document.PieceCount(); ++i)
            rows.emplace_back(estimate(i), false);
        std::vector<QByteArray> undone;  // texts to go back to
        std::vector<QByteArray> redone;
        for (int step = 0; step < 300; ++step) {
            const std::vector<qsizetype> before = PieceStarts(document);
            TextDocument::Change change;
            const int kind = random.bounded(10);
            if (kind == 0 && document.CanUndo()) {
                change = document.Undo(false);
                redone.push_back(model);
                model = undone.back();
                undone.pop_back();
            } else if (kind == 1 && document.CanRedo()) {
                change = document.Redo(false);
                undone.push_back(model);
                model = redone.back();
                redone.pop_back();
            } else {
                const qsizetype from = RandomBoundary(random, model);
                qsizetype to = RandomBoundary(random, model);
                if (to < from || random.bounded(3) == 0)
                    to = from;
                // A line break or a space now and then, where a long line may
                // be cut anew, and texts of every length.
                static const QByteArray breaks[] = {"\r\n", " "};
                const QByteArray inserted =
                    random.bounded(5) == 0 ? breaks[random.bounded(2)]
                                           : RandomText(random, shape, random.bounded(3) ? 1 : random.bounded(4000));
                change = document.Apply(from, to - from, inserted, TextDocument::Step::Separate, true);
                QCOMPARE(change.removedText,
                         QString::fromUtf8("a" + model.mid(from, to - from)).mid(1).replace("\r\n", "\n"));
                undone.push_back(model);
                redone.clear();
                model.replace(from, to - from, inserted);
            }
            const QByteArray bytes(document.Bytes().data(), static_cast<qsizetype>(document.Bytes().size()));
            QVERIFY2(bytes == model, qPrintable(QStringLiteral("step %1").arg(step)));
            QCOMPARE(document.CharacterCount(), Utf16Characters(model));

            // Cut as a document given the text afresh is.
            TextDocument afresh;
            afresh.Reset(model, false);
            const std::vector<qsizetype> after = PieceStarts(document);
            QVERIFY2(after == PieceStarts(afresh), qPrintable(QStringLiteral("step %1").arg(step)));

            // The change, applied to the pieces before it, gives those after.
            std::vector<qsizetype> followed(before.begin(),
                                            before.begin() + static_cast<std::ptrdiff_t>(change.firstPiece));
            for (std::size_t i = 0; i < change.insertedPieces; ++i)
                followed.push_back(after[change.firstPiece + i]);
            const qsizetype shift = change.inserted - change.removed;
            for (std::size_t i = change.firstPiece + change.removedPieces; i < before.size(); ++i)
                followed.push_back(before[i] + shift);
            QVERIFY2(followed == after, qPrintable(QStringLiteral("step %1").arg(step)));

            // The heights: the change's new pieces estimated, the others kept,
            // and some measured now.
            heights.Changed(change);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(change.firstPiece),
                       rows.begin() + static_cast<std::ptrdiff_t>(change.firstPiece + change.removedPieces));
            for (std::size_t i = 0; i < change.insertedPieces; ++i)
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(change.firstPiece + i),
                            {estimate(change.firstPiece + i), false});
            for (int measured = random.bounded(4); measured > 0; --measured) {
                const std::size_t piece = random.bounded(static_cast<int>(rows.size()));
                rows[piece] = {1 + random.bounded(5), true};
                heights.SetMeasured(piece, rows[piece].first);
            }
            std::vector<std::int64_t> rowsAbove(rows.size() + 1, 0);
            for (std::size_t i = 0; i < rows.size(); ++i)
                rowsAbove[i + 1] = rowsAbove[i] + rows[i].first;
            QCOMPARE(heights.TotalRows(), rowsAbove.back());
            for (int probe = 0; probe < 20; ++probe) {
                const std::size_t piece = random.bounded(static_cast<int>(rows.size()));
                QCOMPARE(heights.Rows(piece), rows[piece].first);
                QCOMPARE(heights.Measured(piece), rows[piece].second);
                QCOMPARE(heights.RowsBefore(piece), rowsAbove[piece]);
                const std::int64_t row = random.bounded(static_cast<int>(rowsAbove.back()) + 3);
                std::int64_t rowsBefore = -1;
                const std::size_t at = heights.PieceAtRow(row, rowsBefore);
                const std::size_t expected =
                    row >= rowsAbove.back()
                        ? rows.size() - 1
                        : static_cast<std::size_t>(std::upper_bound(rowsAbove.begin(), rowsAbove.end(), row) -
                                                   rowsAbove.begin()) -
                              1;
                QCOMPARE(at, expected);
                QCOMPARE(rowsBefore, rowsAbove[expected]);
            }

            // Pieces found by position, and their ends before line breaks.
            for (int probe = 0; probe < 20; ++probe) {
                const qsizetype at = random.bounded(model.size() + 1);
                const std::size_t piece = document.PieceOf(at);
                QVERIFY(document.PieceStart(piece) <= at);
                QVERIFY(piece + 1 == document.PieceCount() || document.PieceStart(piece + 1) > at);
                const qsizetype end = document.PieceEnd(piece);
                QVERIFY(end >= document.PieceStart(piece));
                QVERIFY(end == model.size() || model.mid(end, 2) == "\r\n" || end == document.PieceStart(piece + 1));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TextDocumentTest)
#include "TextDocumentTest.moc"
