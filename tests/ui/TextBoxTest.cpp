// The text box on its own: texts of every shape pasted into it and read back
// as the ranking reads them, with what it lays out bounded by what it shows;
// editing keys, undo, input methods and the screen reader's view.
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtTest>

#include <chrono>
#include <functional>
#include <future>

#include "Sanitizers.h"
#include "TextBox.h"
#include "TextBoxAccessible.h"

using namespace lexitally;

namespace {

// `size` bytes of `unit` repeated.
QByteArray Repeated(const QByteArray& unit, qsizetype size)
{
    // One copy more than fits makes the result at least size bytes before the cut. The 7-byte "a
    // line\n" at 3,000,000 bytes gives 428,572 copies, 3,000,004 bytes, then loses 4. The cut
    // counts bytes, not characters, so a unit with multi-byte characters needs a size that ends
    // between two of them.
    QByteArray text = unit.repeated(size / unit.size() + 1);
    text.truncate(size);
    return text;
}

// The box's text as the ranking reads it.
QByteArray Ranked(const TextBox& box)
{
    // The result is kept in a local while its bytes are copied, so the returned array does not
    // depend on it. The explicit size keeps the copy from stopping at a zero byte.
    const InputText input = box.Utf8Text();
    return QByteArray(input.text.data(), static_cast<qsizetype>(input.text.size()));
}

// Pasted as a user pastes, through the clipboard.
void Paste(TextBox& box, const QByteArray& utf8)
{
    // The text passes through a QString here, so bytes that are not UTF-8 would be replaced before
    // the box sees them; pastedUtf8 offers raw bytes instead.
    QApplication::clipboard()->setText(QString::fromUtf8(utf8));
    box.paste();
}

// Expects bare LF breaks: a CR LF in the input would come out as CR CR LF. The argument is taken
// by value because replace() edits in place.
QByteArray Crlf(QByteArray text) { return text.replace("\n", "\r\n"); }

// Runs `calls` on this thread, the GUI thread a screen reader's calls come on,
// and ends the test run as failed when they have not returned within `limit`:
// a call that never returns fails the test instead of hanging it.
template <typename Calls>
void ReturnsWithin(std::chrono::milliseconds limit, Calls calls)
{
    // AddressSanitizer slows the calls several times over, and a loaded
    // machine more: a hang never returns, so a longer bound still tells it.
    if (lexitally::testing::AddressSanitizerOn)
        limit *= 10;
    std::promise<void> returned;
    auto watchdog = std::async(std::launch::async, [limit, done = returned.get_future()] {
        if (done.wait_for(limit) == std::future_status::timeout)
            qFatal("The screen reader's calls did not return within %lld ms", static_cast<long long>(limit.count()));
    });
    calls();
    returned.set_value();
}

enum class Which { Before, At, After };

// A call of the text interface and its answer, as a failure shows them.
QString Call(Which which, int offset)
{
    static const char* const names[] = {"before", "at", "after"};
    return QStringLiteral("%1 %2: ").arg(QLatin1String(names[static_cast<int>(which)])).arg(offset);
}
QString Answer(const QString& text, int start, int end)
{
    return QStringLiteral("\"%1\" [%2, %3]").arg(text).arg(start).arg(end);
}

QString Asked(const QAccessibleTextInterface& text, Which which, int offset, QAccessible::TextBoundaryType boundary)
{
    int start = -9;
    int end = -9;
    const QString found = which == Which::Before ? text.textBeforeOffset(offset, boundary, &start, &end)
                          : which == Which::At   ? text.textAtOffset(offset, boundary, &start, &end)
                                                 : text.textAfterOffset(offset, boundary, &start, &end);
    return Call(which, offset) + Answer(found, start, end);
}

// The items of a whole text one after another, as [start, end) of each.
// Lines hold their line break, and a line break at the end is followed by an
// empty line. Graphemes, words and sentences are the spans between the
// finder's starts and ends of items, which a line break always ends.
QList<std::pair<int, int>> Items(const QString& text, QAccessible::TextBoundaryType boundary)
{
    QList<std::pair<int, int>> items;
    if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) {
        int start = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const int end = std::min<int>(start + line.size() + 1, text.size());
            items.append({start, end});
            start = end;
        }
        return items;
    }
    const QTextBoundaryFinder::BoundaryType type = boundary == QAccessible::CharBoundary ? QTextBoundaryFinder::Grapheme
                                                   : boundary == QAccessible::WordBoundary
                                                       ? QTextBoundaryFinder::Word
                                                       : QTextBoundaryFinder::Sentence;
    QTextBoundaryFinder finder(type, text);
    QList<int> edges{0, static_cast<int>(text.size())};
    while (finder.toNextBoundary() >= 0) {
        if (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem))
            edges.append(static_cast<int>(finder.position()));
    }
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0; at = text.indexOf(QLatin1Char('\n'), at + 1))
        edges.append(static_cast<int>(at + 1));
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (qsizetype i = 0; i + 1 < edges.size(); ++i)
        items.append({edges[i], edges[i + 1]});
    return items;
}

// What the text interface should answer, from the items of the whole text:
// the item holding the offset, or the one before or after it. At the end of
// the text a grapheme is none, the others the last item; -1 is the end.
QString Expected(const QString& text, QAccessible::TextBoundaryType boundary, Which which, int offset)
{
    const QString none = Answer(QString(), -1, -1);
    if (offset == -1)
        offset = static_cast<int>(text.size());
    if (text.isEmpty() || offset < 0 || offset > text.size())
        return none;
    if (boundary == QAccessible::NoBoundary)
        return which == Which::At ? Answer(text, 0, static_cast<int>(text.size())) : none;
    const QList<std::pair<int, int>> items = Items(text, boundary);
    qsizetype holding = items.size() - 1;
    if (offset < text.size()) {
        holding = std::find_if(items.begin(), items.end(), [&](const auto& item) { return offset < item.second; }) -
                  items.begin();
    } else if (boundary == QAccessible::CharBoundary) {
        holding = items.size();
    }
    const qsizetype wanted = holding + (which == Which::Before ? -1 : which == Which::After ? 1 : 0);
    if (wanted < 0 || wanted >= items.size() || (which == Which::After && offset == text.size()))
        return none;
    const auto [start, end] = items[wanted];
    return Answer(text.mid(start, end - start), start, end);
}

}  // namespace

class TextBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh box for each row, so undo steps, caret and selection left by one row cannot
        // reach the next.
        box_ = std::make_unique<TextBox>();
        box_->setAccessibleName(QStringLiteral("Text"));
        // The fixed size bounds how much text can be visible, which the limit in texts() relies
        // on. The box must really be shown, since repaint() does nothing on a hidden widget.
        box_->resize(384, 488);
        box_->show();
        QVERIFY(QTest::qWaitForWindowExposed(box_.get()));
        box_->setFocus();
    }
    void cleanup() { box_.reset(); }

    // Whatever the shape of the text, it reads back as pasted (line breaks
    // as CR LF), and only about a screenful of it is laid out: after the
    // paste, after a keystroke at its end and after scrolling back to the top.
    void texts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a 200 KB paragraph") << Repeated("an article copied without line breaks ", 200'000);
        QTest::newRow("1 MB of one letter") << Repeated("a", 1'000'000);
        // The unit is 24 bytes and 5,000,000 is 208,333 times 24 plus 8; the eighth byte is the
        // "v" of "vu", so the cut leaves no broken character. A broken one would read back as
        // U+FFFD and fail the comparison.
        QTest::newRow("a 5 MB paragraph")
            << Repeated("d\xC3\xA9j\xC3\xA0 vu, \xE4\xB8\xAD\xE6\x96\x87 words ", 5'000'000);
        QTest::newRow("5 MB of lines") << Repeated("an ordinary line of a long text\n", 5'000'000);
        QTest::newRow("U+2028 and U+2029 inside lines") << QByteArray("one\xE2\x80\xA8two\xE2\x80\xA9three\nfour");
        QTest::newRow("right to left") << QByteArray(
            "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D\nabc");
        QTest::newRow("empty lines and a line break at the end") << QByteArray("\n\na\n\n");
    }
    void texts()
    {
        QFETCH(QByteArray, text);
        box_->clear();
        // LaidOutCharacters is read as a running count, so each stage takes its own starting value
        // and checks only the difference.
        const std::int64_t before = box_->LaidOutCharacters();
        Paste(*box_, text);
        // repaint() paints at once rather than through the event queue, so the layout that
        // painting needs is counted before the next check reads the total.
        box_->repaint();
        QCOMPARE(Ranked(*box_), Crlf(text));
        QCOMPARE(box_->CaretPosition(), Crlf(text).size());
        // The smallest of the long rows has 200,000 characters, so laying out a whole text, or a
        // whole paragraph in the rows without breaks, goes far over this limit. The short rows
        // stay under it in any case.
        constexpr std::int64_t Screenful = 40'000;
        QVERIFY2(box_->LaidOutCharacters() - before < Screenful, "laid out far more than it shows");
        // The paste leaves the caret at the end of the text, and the view must have followed it
        // there.
        QCOMPARE(box_->verticalScrollBar()->value(), box_->verticalScrollBar()->maximum());

        const std::int64_t typed = box_->LaidOutCharacters();
        QTest::keyClicks(box_.get(), QStringLiteral("x"));
        box_->repaint();
        QCOMPARE(Ranked(*box_), Crlf(text) + "x");
        QVERIFY(box_->LaidOutCharacters() - typed < Screenful);

        // This stage makes two jumps, to the top and back to the end, and each may lay out a
        // screenful, hence the doubled limit below.
        const std::int64_t scrolled = box_->LaidOutCharacters();
        QTest::keyClick(box_.get(), Qt::Key_Home, Qt::ControlModifier);
        box_->repaint();
        QCOMPARE(box_->verticalScrollBar()->value(), 0);
        QTest::keyClick(box_.get(), Qt::Key_End, Qt::ControlModifier);
        box_->repaint();
        QVERIFY(box_->LaidOutCharacters() - scrolled < 2 * Screenful);

        // The paste and the typed letter must be separate undo steps, although the caret moved in
        // between: the first undo takes back only the "x", the second the whole paste, and the
        // redo brings back the paste without the "x".
        QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Ranked(*box_), Crlf(text));
        QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Ranked(*box_), QByteArray());
        QTest::keyClick(box_.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Ranked(*box_), Crlf(text));
        // PlainText gives line breaks as a single LF, unlike the CR LF that Ranked returns, so it
        // is compared with the text as it was pasted. U+2028 and U+2029 must come back as
        // themselves, not as line breaks.
        QCOMPARE(box_->PlainText(), QString::fromUtf8(text));
    }

    // Text offered as UTF-8, as another program's clipboard offers it: every
    // line break becomes CR LF, whatever stands around it, and bytes that are
    // not UTF-8 become U+FFFD.
    void pastedUtf8_data()
    {
        QTest::addColumn<QByteArray>("pasted");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("no line break") << QByteArray("one two") << QByteArray("one two");
        // A CR followed by LF is one break, but LF followed by CR is two, so the "\n\r" between d
        // and e leaves an empty line.
        QTest::newRow("LF, CR and CR LF mixed")
            << QByteArray("a\rb\nc\r\nd\n\re") << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne");
        QTest::newRow("CR LF already") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("breaks at both ends") << QByteArray("\nab\r") << QByteArray("\r\nab\r\n");
        // Read from the left, this is CR, then CR LF, then LF: three breaks from four characters.
        QTest::newRow("only breaks") << QByteArray("\r\r\n\n") << QByteArray("\r\n\r\n\r\n");
        // The 3,000,000 bytes hold 428,571 line breaks, and each grows by one byte, so the
        // expected text has 3,428,571 bytes.
        QTest::newRow("lines of many megabytes")
            << Repeated("a line\n", 3'000'000) << Crlf(Repeated("a line\n", 3'000'000));
        QTest::newRow("not UTF-8, with a line break") << QByteArray("a\xFF\nb") << QByteArray("a\xEF\xBF\xBD\r\nb");
    }
    void pastedUtf8()
    {
        QFETCH(QByteArray, pasted);
        QFETCH(QByteArray, text);
        // The paste goes between two brackets, so a break at either end of the pasted text has a
        // neighbour, and a paste that touched the text around it would show.
        box_->setPlainText(QStringLiteral("[]"));
        box_->SetSelection(1, 1);
        // The clipboard takes ownership of the data in setMimeData, so it is not deleted here.
        auto* offered = new QMimeData;
        offered->setData(QStringLiteral("text/plain;charset=utf-8"), pasted);
        QApplication::clipboard()->setMimeData(offered);
        box_->paste();
        QCOMPARE(Ranked(*box_), "[" + text + "]");
        QCOMPARE(box_->CaretPosition(), 1 + text.size());
    }

    // U+FEFF is a character of the text wherever it stands, also at the
    // start of a line or of a long line's piece, where a decoder would take
    // it for a byte-order mark: the caret is drawn where the keys act, moving
    // over such a line is safe, and Copy and the screen reader keep it.
    void zeroWidthNoBreakSpace_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");  // where the line with U+FEFF starts
        const QByteArray mark("\xEF\xBB\xBF");
        QTest::newRow("a line that begins with it") << "x\n" + mark + "abc" << 3;
        QTest::newRow("the text begins with it") << mark + "abc\ny" << 0;
        QTest::newRow("inside a line") << "x\nab" + mark + "c" << 3;
        QTest::newRow("alone on a line") << "x\n" + mark + "\nz" << 3;
        QTest::newRow("a long line's piece begins with it")
            << "x\n" + QByteArray(2047, 'a') + " " + mark + "b " + Repeated("cd ", 3000) << 3 + 2048;
    }
    void zeroWidthNoBreakSpace()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        auto* offered = new QMimeData;
        offered->setData(QStringLiteral("text/plain;charset=utf-8"), text);
        QApplication::clipboard()->setMimeData(offered);
        QTest::keyClick(box_.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box_.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Ranked(*box_), Crlf(text));

        // Each key followed by what the caret's blink asks.
        const QKeyCombination ctrlEnd(Qt::ControlModifier, Qt::Key_End);
        const QKeyCombination ctrlHome(Qt::ControlModifier, Qt::Key_Home);
        const QList<QKeyCombination> keys{ctrlEnd,        Qt::Key_Up,       Qt::Key_End,  Qt::Key_Right,
                                          Qt::Key_Home,   Qt::Key_Up,       Qt::Key_Down, Qt::Key_Left,
                                          Qt::Key_PageUp, Qt::Key_PageDown, ctrlHome};
        for (const QKeyCombination key : keys) {
            QTest::keyClick(box_.get(), key.key(), key.keyboardModifiers());
            QVERIFY(box_->PositionRect(box_->CaretPosition()).isValid());
            box_->repaint();
        }

        // Where each position of the line is drawn, against a layout of the
        // line's characters made here (decoded after a letter, where no
        // decoder takes U+FEFF for a byte-order mark).
        const QByteArray crlf = Crlf(text);
        const auto size = [&](qsizetype at) {
            const auto lead = static_cast<unsigned char>(crlf[at]);
            return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        };
        const qsizetype lineEnd =
            std::min(crlf.indexOf('\r', line) < 0 ? crlf.size() : crlf.indexOf('\r', line), qsizetype(line + 40));
        const QString characters = QString::fromUtf8("a" + crlf.mid(line, lineEnd - line)).mid(1);
        QTextLayout reference(characters, box_->font());
        reference.beginLayout();
        reference.createLine().setLineWidth(1e6);
        reference.endLayout();
        const int lineStart = box_->PositionRect(line).x();
        int offset = 0;
        for (qsizetype at = line; at <= lineEnd; at += at < lineEnd ? size(at) : 1) {
            QCOMPARE(box_->PositionRect(at).x() - lineStart, qRound(reference.lineAt(0).cursorToX(offset)));
            offset += at < lineEnd && size(at) == 4 ? 2 : 1;
        }

        // Copy and the screen reader see every character.
        const QString plain = QString::fromUtf8("a" + text).mid(1);
        box_->selectAll();
        box_->copy();
        QCOMPARE(QApplication::clipboard()->text(), plain);
        QCOMPARE(box_->PlainText(), plain);
        QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(box_.get())->textInterface();
        QCOMPARE(reader->characterCount(), plain.size());
        QCOMPARE(reader->text(0, reader->characterCount()), plain);
    }

    // How a text is shown does not depend on how it was edited: after each
    // edit of a line around the longest piece the box lays out at once, the
    // box shows the same rows as a box given the same text afresh.
    void rowsAfterEdits_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QByteArray>("inserted");
        const QByteArray words = Repeated("word ", 2100);
        const QByteArray letters = Repeated("a", 2100);
        QTest::newRow("a long line of words shrinks from its end") << words << 22 << 2100 << QByteArray();
        QTest::newRow("a long line of words shrinks from its start") << words << 0 << 2078 << QByteArray();
        QTest::newRow("a long line shrinks in its second piece") << letters << 2049 << 2100 << QByteArray();
        QTest::newRow("a long line shrinks across its cut") << letters << 10 << 2088 << QByteArray();
        QTest::newRow("a long line loses its end before a line") << words + "\nnext" << 22 << 2100 << QByteArray();
        QTest::newRow("a long line of words shrinks from the middle of the second piece")
            << words << 2060 << 2100 << QByteArray();
        QTest::newRow("a short line grows past the cut") << QByteArray("ab\ncd") << 1 << 1 << Repeated("xy ", 2200);
        QTest::newRow("a line break splits a long line") << letters << 1000 << 1000 << QByteArray("\n");
        QTest::newRow("a line break joins a long line") << letters + "\n" + letters << 2100 << 2102 << QByteArray();
    }
    void rowsAfterEdits()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QByteArray, inserted);
        box_->resize(384, 1800);  // every row on the screen, none estimated
        box_->InsertUtf8(text);
        box_->repaint();
        box_->SetSelection(from, to);
        box_->InsertUtf8(inserted);
        box_->SetSelection(0, 0);
        box_->repaint();
        TextBox afresh;
        afresh.resize(box_->size());
        afresh.InsertUtf8(Ranked(*box_));
        afresh.SetSelection(0, 0);
        afresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&afresh));
        afresh.repaint();
        for (int undone = 0; undone < 2; ++undone) {
            QCOMPARE(box_->RowCount(), afresh.RowCount());
            QCOMPARE(box_->grab().toImage(), afresh.grab().toImage());
            QCOMPARE(box_->inputMethodQuery(Qt::ImSurroundingText), afresh.inputMethodQuery(Qt::ImSurroundingText));
            // Undone and done again, through the history.
            box_->undo();
            box_->redo();
            box_->SetSelection(0, 0);
            box_->repaint();
        }
    }

    // A text wraps anew at the box's new width, whether it was shown at
    // another width first or given before the box was shown at all.
    void rowsAfterResizing_data()
    {
        QTest::addColumn<bool>("shownFirst");
        QTest::newRow("shown at another width first") << true;
        QTest::newRow("given before the box was shown") << false;
    }
    void rowsAfterResizing()
    {
        QFETCH(bool, shownFirst);
        const QByteArray text = Repeated("words of a paragraph ", 3000) + "\nend";
        TextBox resized;
        resized.resize(384, 300);
        if (shownFirst) {
            resized.show();
            QVERIFY(QTest::qWaitForWindowExposed(&resized));
        }
        resized.InsertUtf8(text);
        resized.SetSelection(0, 0);
        resized.resize(200, 300);
        resized.show();
        QVERIFY(QTest::qWaitForWindowExposed(&resized));
        TextBox reference;
        reference.resize(200, 300);
        reference.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reference));
        reference.InsertUtf8(text);
        reference.SetSelection(0, 0);
        // The rows shown; those further on are estimated, as each box's
        // history left them, and the caret blinks where the focus is.
        resized.clearFocus();
        reference.clearFocus();
        QCOMPARE(resized.viewport()->grab().toImage(), reference.viewport()->grab().toImage());
    }

    // A click lands on the row drawn under it, the first time as the next:
    // in the blank above the first row, on that row; above the view, on the
    // row before. The text is scrolled to its middle, where the heights of
    // the pieces above were only estimated.
    void clickNearTheTop_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("rowsUp");
        QTest::newRow("the top pixel") << 0 << 0;
        QTest::newRow("in the blank above the first row") << 3 << 0;
        QTest::newRow("on the first row") << 6 << 0;
        QTest::newRow("above the view, dragging") << -1 << 1;
    }
    void clickNearTheTop()
    {
        QFETCH(int, y);
        QFETCH(int, rowsUp);
        QByteArray text;
        for (int line = 0; line < 400; ++line)
            text += Repeated("wrapped " + QByteArray(line % 7, 'w') + " words ", 60 + line % 5 * 70) + "\n";
        box_->InsertUtf8(text);
        box_->ScrollTo(text.size() / 2);
        box_->repaint();
        const int rowHeight = box_->PositionRect(0).height();
        const QPoint point(40, y);
        const qsizetype first = box_->PositionAt(point);
        QCOMPARE(box_->PositionAt(point), first);
        QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, QPoint(40, 6));
        const qsizetype onFirstRow = box_->CaretPosition();
        QCOMPARE(box_->PositionRect(onFirstRow).y(), 4);
        QCOMPARE(box_->PositionRect(first).y(), 4 - rowsUp * rowHeight);
        if (rowsUp == 0)
            QCOMPARE(first, onFirstRow);
    }

    // A caller's byte offsets inside a character or a line break stand for
    // the place before it: typing there keeps the text UTF-8, its line
    // breaks whole.
    void selectionInsideACharacter_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QByteArray>("typed");
        QTest::newRow("inside a two-byte character")
            << QByteArray("caf\xC3\xA9") << 4 << 4 << QByteArray("cafx\xC3\xA9");
        QTest::newRow("inside an emoji") << QByteArray("a\xF0\x9F\x98\x80") << 3 << 3
                                         << QByteArray("ax\xF0\x9F\x98\x80");
        QTest::newRow("between CR and LF") << QByteArray("a\r\nb") << 2 << 2 << QByteArray("ax\r\nb");
        QTest::newRow("a selection ending inside a character")
            << QByteArray("ab\xE4\xB8\xAD") << 0 << 4 << QByteArray("x\xE4\xB8\xAD");
        QTest::newRow("past the end") << QByteArray("ab") << 9 << 9 << QByteArray("abx");
    }
    void selectionInsideACharacter()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        QFETCH(QByteArray, typed);
        box_->InsertUtf8(text);
        box_->SetSelection(anchor, caret);
        QTest::keyClicks(box_.get(), QStringLiteral("x"));
        QCOMPARE(Ranked(*box_), typed);
    }

    // Keys as a user presses them, from the end of "one two\nthree".
    void keys_data()
    {
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("selected");
        using K = QList<QKeyCombination>;
        const auto ctrl = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); };
        const auto shift = [](Qt::Key key) { return QKeyCombination(Qt::ShiftModifier, key); };
        const auto plain = [](Qt::Key key) { return QKeyCombination(key); };
        QTest::newRow("Backspace takes a line break whole")
            << K{plain(Qt::Key_Home), plain(Qt::Key_Backspace)} << QByteArray("one twothree") << QByteArray();
        // Up leaves the caret somewhere in the first line; End then brings it to position 7, just
        // before the break, whatever column Up chose.
        QTest::newRow("Delete at a line's end") << K{plain(Qt::Key_Up), plain(Qt::Key_End), plain(Qt::Key_Delete)}
                                                << QByteArray("one twothree") << QByteArray();
        QTest::newRow("Shift+Home selects the line")
            << K{shift(Qt::Key_Home)} << QByteArray("one two\r\nthree") << QByteArray("three");
        QTest::newRow("Ctrl+Shift+Left selects a word")
            << K{plain(Qt::Key_Up), plain(Qt::Key_End),
                 QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Left)}
            << QByteArray("one two\r\nthree") << QByteArray("two");
        // The caret goes from 9 to 7 in one step: both bytes of the break are selected, never only
        // the LF.
        QTest::newRow("Shift+Left over the line break")
            << K{plain(Qt::Key_Home), shift(Qt::Key_Left)} << QByteArray("one two\r\nthree") << QByteArray("\r\n");
        QTest::newRow("Ctrl+A then typing replaces all")
            << K{ctrl(Qt::Key_A), plain(Qt::Key_Q)} << QByteArray("q") << QByteArray();
        QTest::newRow("Ctrl+Home, Shift+Right twice")
            << K{ctrl(Qt::Key_Home), shift(Qt::Key_Right), shift(Qt::Key_Right)} << QByteArray("one two\r\nthree")
            << QByteArray("on");
        QTest::newRow("Ctrl+X then Ctrl+V where it was")
            << K{shift(Qt::Key_Home), ctrl(Qt::Key_X), ctrl(Qt::Key_V), ctrl(Qt::Key_V)}
            << QByteArray("one two\r\nthreethree") << QByteArray();
        QTest::newRow("Enter, then Ctrl+Z")
            << K{plain(Qt::Key_Return), ctrl(Qt::Key_Z)} << QByteArray("one two\r\nthree") << QByteArray();
        // Only "three" goes; the line break before it is not part of the word and stays.
        QTest::newRow("Ctrl+Backspace deletes a word")
            << K{ctrl(Qt::Key_Backspace)} << QByteArray("one two\r\n") << QByteArray();
    }
    void keys()
    {
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, selected);
        box_->setPlainText(QStringLiteral("one two\nthree"));
        QTest::keyClick(box_.get(), Qt::Key_End, Qt::ControlModifier);
        for (const QKeyCombination key : keys)
            QTest::keyClick(box_.get(), key.key(), key.keyboardModifiers());
        QCOMPARE(Ranked(*box_), text);
        // The caret stands before the anchor when a selection was made backwards, so the start is
        // the smaller of the two and the length their absolute difference. Shift+Home gives caret
        // 9 and anchor 14, hence mid(9, 5), "three". Without a selection the length is 0 and the
        // result empty.
        const qsizetype from = std::min(box_->CaretPosition(), box_->SelectionAnchor());
        QCOMPARE(Ranked(*box_).mid(from, std::abs(box_->CaretPosition() - box_->SelectionAnchor())), selected);
    }

    // A double click selects a word, a third click there the whole line with
    // its line break, and a click after the double click's time only places
    // the caret.
    void clicks_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("third");
        QTest::addColumn<QByteArray>("selected");
        // With CR LF breaks the second line starts at 5 and "three" at 9, so position 11 lies
        // inside that word.
        QTest::newRow("double click on a word") << 11 << false << QByteArray("three");
        QTest::newRow("triple click on a middle line") << 11 << true << QByteArray("two three\r\n");
        QTest::newRow("triple click on the first line") << 1 << true << QByteArray("one\r\n");
        // Position 20 is the space between "four" and "five". The last line has no break after it,
        // so none is expected in the selection.
        QTest::newRow("triple click on the last line") << 20 << true << QByteArray("four five");
    }
    void clicks()
    {
        QFETCH(int, at);
        QFETCH(bool, third);
        QFETCH(QByteArray, selected);
        box_->setPlainText(QStringLiteral("one\ntwo three\nfour five"));
        const QPoint point = box_->PositionRect(at).center() + QPoint(1, 0);
        QTest::mouseDClick(box_->viewport(), Qt::LeftButton, {}, point);
        if (third)
            QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, point);
        const qsizetype from = std::min(box_->CaretPosition(), box_->SelectionAnchor());
        QCOMPARE(Ranked(*box_).mid(from, std::abs(box_->CaretPosition() - box_->SelectionAnchor())), selected);
        // Waiting past the double click interval keeps the next click at the same point from
        // counting as a further click of the series; it must drop the selection, leaving caret and
        // anchor equal.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(box_->CaretPosition(), box_->SelectionAnchor());
    }

    // A selection dragged within the box moves there, as one step to undo,
    // or is copied with Ctrl; dropped onto itself nothing changes. Text from
    // elsewhere goes in at the drop, the selection left alone.
    void dragSelection_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("own");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QByteArray>("dropped");
        QTest::addColumn<QByteArray>("undone");
        const QByteArray text("one two\nthree");
        QTest::newRow("move forward") << 0 << 4 << 9 << true << Qt::KeyboardModifiers()
                                      << QByteArray("two\r\none three") << text;
        QTest::newRow("move backward across a line")
            << 9 << 14 << 4 << true << Qt::KeyboardModifiers() << QByteArray("one threetwo\r\n") << text;
        QTest::newRow("Ctrl copies") << 0 << 4 << 14 << true << Qt::KeyboardModifiers(Qt::ControlModifier)
                                     << QByteArray("one two\r\nthreeone ") << text;
        QTest::newRow("dropped inside the selection")
            << 0 << 7 << 3 << true << Qt::KeyboardModifiers() << QByteArray("one two\r\nthree") << text;
        QTest::newRow("dropped at its own end")
            << 0 << 4 << 4 << true << Qt::KeyboardModifiers() << QByteArray("one two\r\nthree") << text;
        QTest::newRow("text from elsewhere")
            << 0 << 4 << 9 << false << Qt::KeyboardModifiers() << QByteArray("one two\r\none three") << text;
    }
    void dragSelection()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, at);
        QFETCH(bool, own);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QByteArray, dropped);
        QFETCH(QByteArray, undone);
        box_->setPlainText(QString::fromUtf8(undone));
        box_->SetSelection(from, to);
        const QPoint point = box_->PositionRect(at).center();
        QCOMPARE(box_->PositionAt(point), at);
        std::unique_ptr<QMimeData> data(own ? box_->SelectionData() : new QMimeData);
        if (!own)
            data->setText(QStringLiteral("one "));
        // As the window delivers a drag: it enters the viewport, which takes
        // it, and is dropped there.
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(box_->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(box_->viewport(), &drop);
        QCOMPARE(Ranked(*box_), dropped);
        box_->undo();
        QCOMPARE(Ranked(*box_), Crlf(undone));
    }

    // The context menu offers what a text box offers, each item enabled
    // when it can act: with a selection and an edit to undo, all but Redo.
    void contextMenu()
    {
        box_->setPlainText(QStringLiteral("one two"));
        QTest::keyClicks(box_.get(), QStringLiteral("x"));
        // Selecting the typed letter enables Cut, Copy and Delete, typing it enabled Undo, and the
        // clipboard text set next is there for Paste. Nothing has been undone, so Redo stays off.
        QTest::keyClick(box_.get(), Qt::Key_Left, Qt::ShiftModifier);
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        QStringList items;
        // The timer is set before the menu opens because sendEvent does not return until the menu
        // is closed. It fires in the menu's own event loop, lists the items and closes the menu,
        // which lets the test go on.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            for (QAction* action : menu->actions()) {
                // The ampersands that mark the keyboard mnemonics are removed, so the expected
                // names do not depend on which letter is chosen.
                if (!action->isSeparator())
                    items << action->text().remove(QLatin1Char('&')) + (action->isEnabled() ? "" : " (off)");
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), box_->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(box_->viewport(), &event);
        QCOMPARE(items, QStringList({"Undo", "Redo (off)", "Cut", "Copy", "Paste", "Delete", "Select All"}));
    }

    // A composition is shown at the caret and becomes text once committed.
    void inputMethod()
    {
        box_->setPlainText(QStringLiteral("ab"));
        QTest::keyClick(box_.get(), Qt::Key_End, Qt::ControlModifier);
        QInputMethodEvent compose(QStringLiteral("ni"), {});
        QApplication::sendEvent(box_.get(), &compose);
        // While composing, "ni" belongs neither to the text that is ranked nor to the surrounding
        // text reported to the input method.
        QCOMPARE(Ranked(*box_), QByteArray("ab"));
        QCOMPARE(box_->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("\u4F60"));
        QApplication::sendEvent(box_.get(), &commit);
        QCOMPARE(Ranked(*box_), QByteArray("ab\xE4\xBD\xA0"));
        // The input method counts UTF-16 units: a, b and the committed character make 3, although
        // that character takes three bytes in UTF-8.
        QCOMPARE(box_->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
        QVERIFY(box_->inputMethodQuery(Qt::ImCursorRectangle).toRect().isValid());
    }

    // A composition lasts while the caret stays where it began and only the
    // input method changes the text: whatever else moves the caret or
    // changes the text first ends it (here, with no input method to commit
    // it, by dropping it). The box then looks and answers as one that never
    // had a composition: checked against such a box.
    void compositionEnds_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("cursorAttribute");
        QTest::addColumn<QByteArray>("text");
        for (const bool cursor : {false, true}) {
            const char* with = cursor ? ", its cursor inside" : "";
            const QByteArray text("a long first line of words\r\nshort");
            QTest::addRow("a click at the end of a shorter line%s", with) << "click" << cursor << text;
            QTest::addRow("Clear%s", with) << "clear" << cursor << QByteArray();
            QTest::addRow("Ctrl+Home%s", with) << "home" << cursor << text;
            QTest::addRow("a screen reader moves the caret%s", with) << "reader" << cursor << text;
            QTest::addRow("undo%s", with) << "undo" << cursor << QByteArray("a long first line of words\r\nshor");
            QTest::addRow("paste%s", with) << "paste" << cursor << QByteArray("a long first line of words+\r\nshort");
            QTest::addRow("text set anew%s", with) << "set" << cursor << QByteArray("new");
            QTest::addRow("a file's text inserted%s", with)
                << "insert" << cursor << QByteArray("a long first line of words!\r\nshort");
        }
    }
    void compositionEnds()
    {
        QFETCH(QString, action);
        QFETCH(bool, cursorAttribute);
        QFETCH(QByteArray, text);
        box_->setPlainText(QStringLiteral("a long first line of words\nshor"));
        QTest::keyClick(box_.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(box_.get(), QStringLiteral("t"));  // something to undo
        QTest::keyClick(box_.get(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(box_.get(), Qt::Key_End);
        QList<QInputMethodEvent::Attribute> attributes;
        if (cursorAttribute)
            attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1);
        QInputMethodEvent compose(QStringLiteral("nihao"), attributes);
        QApplication::sendEvent(box_.get(), &compose);
        box_->repaint();

        if (action == "click") {
            const QPoint end = box_->PositionRect(Ranked(*box_).size()).center() + QPoint(30, 0);
            QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, end);
        } else if (action == "clear") {
            box_->clear();
        } else if (action == "home") {
            QTest::keyClick(box_.get(), Qt::Key_Home, Qt::ControlModifier);
        } else if (action == "reader") {
            QAccessible::queryAccessibleInterface(box_.get())->textInterface()->setCursorPosition(30);
        } else if (action == "undo") {
            box_->undo();
        } else if (action == "paste") {
            QApplication::clipboard()->setText(QStringLiteral("+"));
            box_->paste();
        } else if (action == "set") {
            box_->setPlainText(QStringLiteral("new"));
        } else if (action == "insert") {
            box_->InsertUtf8("!");
        }
        box_->repaint();  // as the caret's next blink does

        QCOMPARE(Ranked(*box_), text);
        TextBox never;
        never.resize(box_->size());
        never.setPlainText(box_->PlainText());
        never.SetSelection(box_->SelectionAnchor(), box_->CaretPosition());
        never.show();
        QVERIFY(QTest::qWaitForWindowExposed(&never));
        QCOMPARE(box_->PositionRect(box_->CaretPosition()), never.PositionRect(never.CaretPosition()));
        for (const auto query : {Qt::ImSurroundingText, Qt::ImCursorPosition, Qt::ImCursorRectangle})
            QCOMPARE(box_->inputMethodQuery(query), never.inputMethodQuery(query));
    }

    // The input method is told whenever the caret moves on the screen, so
    // that its candidate window follows; the composition is drawn with the
    // formats the input method gives it.
    void inputMethodFollowsTheCaret()
    {
        box_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box_.get()));
        QCOMPARE(QGuiApplication::focusObject(), box_.get());
        box_->setPlainText(QString::fromUtf8(Repeated("a line of the text\n", 20'000)));
        QSignalSpy told(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
        const QList<std::pair<const char*, std::function<void()>>> moves{
            {"typing", [&] { QTest::keyClicks(box_.get(), QStringLiteral("x")); }},
            {"an arrow key", [&] { QTest::keyClick(box_.get(), Qt::Key_Right); }},
            {"Ctrl+End", [&] { QTest::keyClick(box_.get(), Qt::Key_End, Qt::ControlModifier); }},
            {"a click", [&] { QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, QPoint(30, 30)); }},
            {"scrolling", [&] { box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->value() / 2); }},
            {"undo", [&] { box_->undo(); }},
            {"a composition",
             [&] {
                 QInputMethodEvent compose(QStringLiteral("ni"), {});
                 QApplication::sendEvent(box_.get(), &compose);
             }},
        };
        for (const auto& [name, move] : moves) {
            told.clear();
            move();
            QVERIFY2(!told.isEmpty(), name);
        }
    }
    void compositionFormats()
    {
        box_->setPlainText(QStringLiteral("ab"));
        QTest::keyClick(box_.get(), Qt::Key_End, Qt::ControlModifier);
        const auto redPixels = [this] {
            const QImage shown = box_->viewport()->grab().toImage();
            int red = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x)
                    red += shown.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
            }
            return red;
        };
        QTextCharFormat marked;
        marked.setBackground(Qt::red);
        marked.setFontUnderline(true);
        QInputMethodEvent plain(QStringLiteral("nihao"), {});
        QApplication::sendEvent(box_.get(), &plain);
        QCOMPARE(redPixels(), 0);
        QInputMethodEvent formatted(QStringLiteral("nihao"), {{QInputMethodEvent::TextFormat, 2, 3, marked}});
        QApplication::sendEvent(box_.get(), &formatted);
        const int red = redPixels();
        QVERIFY2(red > 100, qPrintable(QString::number(red)));
        // Committed, the text is drawn without them.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("nihao"));
        QApplication::sendEvent(box_.get(), &commit);
        QCOMPARE(redPixels(), 0);
        QCOMPARE(Ranked(*box_), QByteArray("abnihao"));
    }

    // A screen reader hears of every change of the selection, with the
    // selection it can then read.
    void selectionEvents()
    {
        QList<std::pair<int, int>> selections;
        TextBoxAccessible::Watch([&](const QAccessibleEvent& event) {
            if (event.type() == QAccessible::TextSelectionChanged) {
                const auto& selected = static_cast<const QAccessibleTextSelectionEvent&>(event);
                selections << std::pair(selected.selectionStart(), selected.selectionEnd());
            }
        });
        box_->setPlainText(QString::fromUtf8("caf\xC3\xA9\ntwo words"));
        QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(box_.get())->textInterface();
        const QList<std::pair<const char*, std::function<void()>>> steps{
            {"Shift+Right", [&] { QTest::keyClick(box_.get(), Qt::Key_Right, Qt::ShiftModifier); }},
            {"Shift+End", [&] { QTest::keyClick(box_.get(), Qt::Key_End, Qt::ShiftModifier); }},
            {"a click", [&] { QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, QPoint(20, 6)); }},
            {"Ctrl+A", [&] { QTest::keyClick(box_.get(), Qt::Key_A, Qt::ControlModifier); }},
            {"typing over it", [&] { QTest::keyClicks(box_.get(), QStringLiteral("z")); }},
            {"the reader's own selection", [&] { reader->setSelection(0, 0, 1); }},
            {"undo", [&] { box_->undo(); }},
        };
        for (const auto& [name, step] : steps) {
            selections.clear();
            step();
            int start = 0;
            int end = 0;
            reader->selection(0, &start, &end);
            if (reader->selectionCount() == 0)
                start = end = reader->cursorPosition();
            QVERIFY2(!selections.isEmpty(), name);
            QCOMPARE(selections.back(), std::pair(start, end));
        }
        // A caret moving with nothing selected changes no selection.
        QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, QPoint(20, 6));
        selections.clear();
        QTest::keyClick(box_.get(), Qt::Key_Right);
        QTest::keyClick(box_.get(), Qt::Key_Down);
        QCOMPARE(selections.size(), 0);
        TextBoxAccessible::Watch({});
    }

    // The screen reader reads and edits the text through the accessible
    // text interfaces, a line break one character.
    void screenReader()
    {
        box_->setPlainText(QString::fromUtf8("caf\xC3\xA9\nna\xC3\xAFve \xF0\x9F\x98\x80"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box_.get());
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Text"));
        QVERIFY(accessible->state().editable && accessible->state().multiLine);
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text != nullptr);
        // In UTF-16 units: 4 for the first word, 1 for the break, 5 for the second word, 1 for the
        // space and 2 for the emoji, a surrogate pair.
        QCOMPARE(text->characterCount(), 13);
        QCOMPARE(text->text(0, 13), QString::fromUtf8("caf\xC3\xA9\nna\xC3\xAFve \xF0\x9F\x98\x80"));
        QCOMPARE(text->text(5, 10), QString::fromUtf8("na\xC3\xAFve"));
        text->setCursorPosition(5);
        // Offset 5 is the start of the second line. In bytes the first word takes 5, because its
        // accented letter has two, and the break 2, which gives 7.
        QCOMPARE(box_->CaretPosition(), 7);
        QCOMPARE(text->cursorPosition(), 5);
        text->setSelection(0, 0, 4);
        QCOMPARE(box_->Text(box_->SelectionAnchor(), box_->CaretPosition()), QString::fromUtf8("caf\xC3\xA9"));
        QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
        QVERIFY(editable != nullptr);
        editable->replaceText(5, 10, QStringLiteral("plain"));
        QCOMPARE(Ranked(*box_), QByteArray("caf\xC3\xA9\r\nplain \xF0\x9F\x98\x80"));
        // The one character from 4 to 5 is the line break, and both of its bytes must go.
        editable->deleteText(4, 5);
        QCOMPARE(Ranked(*box_), QByteArray("caf\xC3\xA9plain \xF0\x9F\x98\x80"));
    }

    // A screen reader's offsets (UTF-16 units, a line break one character)
    // stay right whichever order it asks in and after edits before, at and
    // after the place it last asked about.
    void screenReaderOffsets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readerActive");  // the box keeps a count only while one is
        for (const bool active : {true, false}) {
            const char* reader = active ? "a reader active" : "no reader active";
            QTest::addRow("empty, %s", reader) << QString() << active;
            QTest::addRow("lines, %s", reader) << QStringLiteral("one\ntwo\n\nthree") << active;
            QTest::addRow("outside the basic plane and accents, %s", reader)
                << QString::fromUtf8("caf\xC3\xA9\nna\xC3\xAFve \xF0\x9F\x98\x80\xF0\x9F\x98\x80 \xE4\xB8\xAD\n\n")
                << active;
        }
    }
    void screenReaderOffsets()
    {
        QFETCH(QString, text);
        QFETCH(bool, readerActive);
        QAccessible::setActive(readerActive);
        box_->setPlainText(text);
        const auto check = [this] {
            const QString plain = box_->PlainText();
            const QByteArray utf8 = Ranked(*box_);
            QList<qsizetype> positions;
            for (qsizetype i = 0; i <= utf8.size(); ++i) {
                if (i == utf8.size() || ((utf8[i] & 0xC0) != 0x80 && (i == 0 || utf8[i - 1] != '\r')))
                    positions << i;
            }
            // Forward, backward, then from one end to the other in turns.
            QList<qsizetype> order = positions;
            std::reverse_copy(positions.begin(), positions.end(), std::back_inserter(order));
            for (qsizetype i = 0; i < positions.size(); ++i)
                order << positions[i] << positions[positions.size() - 1 - i];
            for (const qsizetype position : order) {
                const qsizetype offset = QString::fromUtf8(utf8.left(position)).replace("\r\n", "\n").size();
                QCOMPARE(box_->CharacterOffset(position), offset);
                QCOMPARE(box_->PositionOfCharacter(offset), position);
            }
            QCOMPARE(box_->CharacterOffset(utf8.size()), plain.size());
        };
        check();
        box_->SetSelection(0, 0);
        box_->InsertUtf8(
            "\xF0\x9F\x98\x80"
            "a");
        check();
        QTest::keyClick(box_.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(box_.get(), Qt::Key_Return);
        QTest::keyClicks(box_.get(), QStringLiteral("z"));
        check();
        box_->SetSelection(box_->PositionOfCharacter(2), box_->PositionOfCharacter(box_->PlainText().size() / 2));
        QTest::keyClick(box_.get(), Qt::Key_Delete);
        check();
        QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);
        check();
        QAccessible::setActive(false);
    }

    // The text at, before and after every offset, for every kind of item,
    // as the items of the whole text give them; -2 is the caret.
    void screenReaderItems_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("boundary");
        const std::pair<const char*, QString> texts[] = {
            {"words", QStringLiteral("ab cd")},
            {"sentences", QStringLiteral("Hi there. How are you? Fine")},
            {"a line break inside", QStringLiteral("one two.\nThree  four")},
            {"CR LF", QStringLiteral("first, line\r\nsecond")},
            {"spaces at a line break", QStringLiteral("ab \n  cd")},
            {"empty lines and a break at the end", QStringLiteral("a\n\nb c\n")},
            {"emoji and a ZWJ sequence",
             QString::fromUtf8("hi \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "
                               "you \xF0\x9F\x98\x80")},
            {"combining accents", QString::fromUtf8("cafe\xCC\x81 noe\xCC\x88l")},
            {"right to left", QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D. "
                                                "\xD7\x98\xD7\x95\xD7\x91")},
            {"empty", QString()},
        };
        const std::pair<const char*, QAccessible::TextBoundaryType> boundaries[] = {
            {"graphemes", QAccessible::CharBoundary},     {"words", QAccessible::WordBoundary},
            {"sentences", QAccessible::SentenceBoundary}, {"paragraphs", QAccessible::ParagraphBoundary},
            {"lines", QAccessible::LineBoundary},         {"the whole", QAccessible::NoBoundary},
        };
        for (const auto& [textName, text] : texts) {
            for (const auto& [boundaryName, boundary] : boundaries)
                QTest::addRow("%s, %s", textName, boundaryName) << text << static_cast<int>(boundary);
        }
    }
    void screenReaderItems()
    {
        QFETCH(QString, typed);
        QFETCH(int, boundary);
        const auto type = static_cast<QAccessible::TextBoundaryType>(boundary);
        box_->setPlainText(typed);
        const QString plain = QString(typed).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(box_.get())->textInterface();
        QVERIFY(text != nullptr);
        const int count = text->characterCount();
        QCOMPARE(count, plain.size());
        const Which kinds[] = {Which::Before, Which::At, Which::After};
        // Every offset, out of the text on both sides, and -1 for the end.
        QList<int> offsets{-3, -1};
        for (int offset = 0; offset <= count + 2; ++offset)
            offsets << offset;
        QStringList answers;
        QStringList expected;
        ReturnsWithin(std::chrono::seconds(1), [&] {
            for (const int offset : offsets) {
                for (const Which which : kinds)
                    answers << Asked(*text, which, offset, type);
            }
        });
        for (const int offset : offsets) {
            for (const Which which : kinds)
                expected << Call(which, offset) + Expected(plain, type, which, offset);
        }
        QCOMPARE(answers, expected);

        // At the caret, as a screen reader asks after each move.
        answers.clear();
        expected.clear();
        for (int offset = 0; offset <= count; ++offset) {
            text->setCursorPosition(offset);
            const int caret = text->cursorPosition();
            for (const Which which : kinds) {
                ReturnsWithin(std::chrono::seconds(1), [&] { answers << Asked(*text, which, -2, type); });
                expected << Call(which, -2) + Expected(plain, type, which, caret);
            }
        }
        QCOMPARE(answers, expected);
    }

    // After typing at the end of a long text a screen reader asks about the
    // caret, there: it hears the last word and line at once, from that line
    // alone, not the whole text.
    void screenReaderAtTheCaret()
    {
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        box_->setPlainText(QString::fromLatin1(Repeated("an ordinary line of a long text\n", 4'000'000)));
        QTest::keyClick(box_.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(box_.get(), QStringLiteral("ab cd"));
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(box_.get())->textInterface();
        QVERIFY(text != nullptr);
        const int n = text->characterCount();
        QCOMPARE(text->cursorPosition(), n);
        QStringList answers;
        ReturnsWithin(std::chrono::seconds(1), [&] {
            for (const int offset : {-2, -1, n}) {
                for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                            QAccessible::SentenceBoundary, QAccessible::LineBoundary}) {
                    for (const Which which : {Which::Before, Which::At, Which::After})
                        answers << Asked(*text, which, offset, boundary).section(QStringLiteral(": "), 1);
                }
            }
        });
        const QString none = Answer(QString(), -1, -1);
        const QString line = Answer(QStringLiteral("an ordinary line of a long text\n"), n - 37, n - 5);
        const QString last = Answer(QStringLiteral("ab cd"), n - 5, n);
        // Before, at and after the caret: graphemes, words, sentences, lines.
        const QStringList atTheCaret = {
            Answer(QStringLiteral("d"), n - 1, n),
            none,
            none,
            Answer(QStringLiteral(" "), n - 3, n - 2),
            Answer(QStringLiteral("cd"), n - 2, n),
            none,
            line,
            last,
            none,
            line,
            last,
            none,
        };
        QCOMPARE(answers, atTheCaret + atTheCaret + atTheCaret);
    }

private:
    // Created by init and destroyed by cleanup. Qt Test skips the test function when init fails,
    // so the tests use the pointer without checking it.
    std::unique_ptr<TextBox> box_;
};

// Creates the application object, which must exist before any widget or the clipboard is used, and
// runs the tests. The include after it brings in the meta-object code, needed here because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TextBoxTest)
#include "TextBoxTest.moc"
