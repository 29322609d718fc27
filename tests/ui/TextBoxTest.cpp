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
#include <QtTest>

#include "TextBox.h"

using namespace lexitally;

namespace {

// `size` bytes of `unit` repeated.
QByteArray Repeated(const QByteArray& unit, qsizetype size)
{
    QByteArray text = unit.repeated(size / unit.size() + 1);
    text.truncate(size);
    return text;
}

// The box's text as the ranking reads it.
QByteArray Ranked(const TextBox& box)
{
    const InputText input = box.Utf8Text();
    return QByteArray(input.text.data(), static_cast<qsizetype>(input.text.size()));
}

// Pasted as a user pastes, through the clipboard.
void Paste(TextBox& box, const QByteArray& utf8)
{
    QApplication::clipboard()->setText(QString::fromUtf8(utf8));
    box.paste();
}

QByteArray Crlf(QByteArray text) { return text.replace("\n", "\r\n"); }

}  // namespace

class TextBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        box_ = std::make_unique<TextBox>();
        box_->setAccessibleName(QStringLiteral("Text"));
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
        const std::int64_t before = box_->LaidOutCharacters();
        Paste(*box_, text);
        box_->repaint();
        QCOMPARE(Ranked(*box_), Crlf(text));
        QCOMPARE(box_->CaretPosition(), Crlf(text).size());
        constexpr std::int64_t Screenful = 40'000;
        QVERIFY2(box_->LaidOutCharacters() - before < Screenful, "laid out far more than it shows");
        QCOMPARE(box_->verticalScrollBar()->value(), box_->verticalScrollBar()->maximum());

        const std::int64_t typed = box_->LaidOutCharacters();
        QTest::keyClicks(box_.get(), QStringLiteral("x"));
        box_->repaint();
        QCOMPARE(Ranked(*box_), Crlf(text) + "x");
        QVERIFY(box_->LaidOutCharacters() - typed < Screenful);

        const std::int64_t scrolled = box_->LaidOutCharacters();
        QTest::keyClick(box_.get(), Qt::Key_Home, Qt::ControlModifier);
        box_->repaint();
        QCOMPARE(box_->verticalScrollBar()->value(), 0);
        QTest::keyClick(box_.get(), Qt::Key_End, Qt::ControlModifier);
        box_->repaint();
        QVERIFY(box_->LaidOutCharacters() - scrolled < 2 * Screenful);

        QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Ranked(*box_), Crlf(text));
        QTest::keyClick(box_.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Ranked(*box_), QByteArray());
        QTest::keyClick(box_.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Ranked(*box_), Crlf(text));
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
        QTest::newRow("LF, CR and CR LF mixed")
            << QByteArray("a\rb\nc\r\nd\n\re") << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne");
        QTest::newRow("CR LF already") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("breaks at both ends") << QByteArray("\nab\r") << QByteArray("\r\nab\r\n");
        QTest::newRow("only breaks") << QByteArray("\r\r\n\n") << QByteArray("\r\n\r\n\r\n");
        QTest::newRow("lines of many megabytes")
            << Repeated("a line\n", 3'000'000) << Crlf(Repeated("a line\n", 3'000'000));
        QTest::newRow("not UTF-8, with a line break") << QByteArray("a\xFF\nb") << QByteArray("a\xEF\xBF\xBD\r\nb");
    }
    void pastedUtf8()
    {
        QFETCH(QByteArray, pasted);
        QFETCH(QByteArray, text);
        box_->setPlainText(QStringLiteral("[]"));
        box_->SetSelection(1, 1);
        auto* offered = new QMimeData;
        offered->setData(QStringLiteral("text/plain;charset=utf-8"), pasted);
        QApplication::clipboard()->setMimeData(offered);
        box_->paste();
        QCOMPARE(Ranked(*box_), "[" + text + "]");
        QCOMPARE(box_->CaretPosition(), 1 + text.size());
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
        QTest::newRow("Delete at a line's end") << K{plain(Qt::Key_Up), plain(Qt::Key_End), plain(Qt::Key_Delete)}
                                                << QByteArray("one twothree") << QByteArray();
        QTest::newRow("Shift+Home selects the line")
            << K{shift(Qt::Key_Home)} << QByteArray("one two\r\nthree") << QByteArray("three");
        QTest::newRow("Ctrl+Shift+Left selects a word")
            << K{plain(Qt::Key_Up), plain(Qt::Key_End),
                 QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Left)}
            << QByteArray("one two\r\nthree") << QByteArray("two");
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
        QTest::newRow("double click on a word") << 11 << false << QByteArray("three");
        QTest::newRow("triple click on a middle line") << 11 << true << QByteArray("two three\r\n");
        QTest::newRow("triple click on the first line") << 1 << true << QByteArray("one\r\n");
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
        QTest::keyClick(box_.get(), Qt::Key_Left, Qt::ShiftModifier);
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        QStringList items;
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            for (QAction* action : menu->actions()) {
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
        QCOMPARE(Ranked(*box_), QByteArray("ab"));
        QCOMPARE(box_->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("\u4F60"));
        QApplication::sendEvent(box_.get(), &commit);
        QCOMPARE(Ranked(*box_), QByteArray("ab\xE4\xBD\xA0"));
        QCOMPARE(box_->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
        QVERIFY(box_->inputMethodQuery(Qt::ImCursorRectangle).toRect().isValid());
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
        QCOMPARE(text->characterCount(), 13);
        QCOMPARE(text->text(0, 13), QString::fromUtf8("caf\xC3\xA9\nna\xC3\xAFve \xF0\x9F\x98\x80"));
        QCOMPARE(text->text(5, 10), QString::fromUtf8("na\xC3\xAFve"));
        text->setCursorPosition(5);
        QCOMPARE(box_->CaretPosition(), 7);
        QCOMPARE(text->cursorPosition(), 5);
        text->setSelection(0, 0, 4);
        QCOMPARE(box_->Text(box_->SelectionAnchor(), box_->CaretPosition()), QString::fromUtf8("caf\xC3\xA9"));
        QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
        QVERIFY(editable != nullptr);
        editable->replaceText(5, 10, QStringLiteral("plain"));
        QCOMPARE(Ranked(*box_), QByteArray("caf\xC3\xA9\r\nplain \xF0\x9F\x98\x80"));
        editable->deleteText(4, 5);
        QCOMPARE(Ranked(*box_), QByteArray("caf\xC3\xA9plain \xF0\x9F\x98\x80"));
    }

    // A screen reader's offsets (UTF-16 units, a line break one character)
    // stay right whichever order it asks in and after edits before, at and
    // after the place it last asked about.
    void screenReaderOffsets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("lines") << QStringLiteral("one\ntwo\n\nthree");
        QTest::newRow("outside the basic plane and accents")
            << QString::fromUtf8("caf\xC3\xA9\nna\xC3\xAFve \xF0\x9F\x98\x80\xF0\x9F\x98\x80 \xE4\xB8\xAD\n\n");
    }
    void screenReaderOffsets()
    {
        QFETCH(QString, text);
        QAccessible::setActive(true);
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

private:
    std::unique_ptr<TextBox> box_;
};

QTEST_MAIN(TextBoxTest)
#include "TextBoxTest.moc"
