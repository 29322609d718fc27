// The text box driven by thousands of random steps (keys, typing in many
// scripts, clicks, the clipboard, drops from another program, undo and redo,
// input-method compositions, texts set anew) and checked after every step
// against a plain model of what it should hold: a QString with LF between
// lines and a caret and an anchor in UTF-16 units. Only the box's public
// functions and the events a user's devices deliver are used, so that the
// test holds however the box is built inside.
//
// A failure names its seed and step and prints the steps before it. To run
// one seed, or longer: LEXITALLY_TEXT_BOX_SEED=N LEXITALLY_TEXT_BOX_STEPS=M.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QtTest>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "TextBox.h"
#include "TextBoxAccessible.h"

using namespace lexitally;

namespace {

const QString Utf8Format = QStringLiteral("text/plain;charset=utf-8");

// Text as the box takes it in: every line break (LF, CR, CR LF) one LF, a
// lone surrogate U+FFFD.
QString Taken(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// UTF-8 decoded by Qt, bytes that are not UTF-8 as U+FFFD; decoded after a
// letter, so that a U+FEFF at the start stays a character.
QString Decoded(const QByteArray& utf8) { return QString::fromUtf8("a" + utf8).mid(1); }

QString TakenUtf8(const QByteArray& utf8) { return Taken(Decoded(utf8)); }

// The model's text as the box keeps it: UTF-8, CR LF between lines.
QByteArray Crlf(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    return bytes.replace("\n", "\r\n");
}

bool IsUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);  // decoded only when converted
    return !decoder.hasError();
}

bool HasLoneLineBreakByte(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return true;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return true;
    }
    return false;
}

// Whether a byte offset of the box's text falls between characters: not
// inside a UTF-8 sequence, not between the CR and the LF of a line break.
bool OnBoundary(const QByteArray& bytes, qsizetype at)
{
    if (at < 0 || at > bytes.size())
        return false;
    if (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80)
        return false;
    return at == 0 || bytes[at - 1] != '\r';
}

// The model's offset of a byte offset on a boundary, counted by decoding.
qsizetype OffsetOf(const QByteArray& bytes, qsizetype at)
{
    const QString before = Decoded(bytes.left(at));
    return before.size() - before.count(QLatin1Char('\r'));
}

bool BetweenSurrogates(const QString& text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate();
}

// The line of the model's text that holds `at`, without its line break.
std::pair<qsizetype, qsizetype> LineAround(const QString& text, qsizetype at)
{
    const qsizetype start = at == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1;
    const qsizetype end = text.indexOf(QLatin1Char('\n'), at);
    return {start, end < 0 ? text.size() : end};
}

// Grapheme clusters as Qt finds them in a line, as the box lays out each
// line on its own. Qt 6.4 also finds boundaries inside a surrogate pair (an
// emoji after a Devanagari or Thai letter); a code point is never split, so
// such a boundary goes to the pair's end in the direction of travel.
qsizetype NextGrapheme(const QString& text, qsizetype at)
{
    const auto [start, end] = LineAround(text, at);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.mid(start, end - start));
    graphemes.setPosition(at - start);
    qsizetype next = 0;
    do
        next = graphemes.toNextBoundary();
    while (next > 0 && BetweenSurrogates(text, start + next));
    return next < 0 ? end : start + next;
}

qsizetype PreviousGrapheme(const QString& text, qsizetype at)
{
    const auto [start, end] = LineAround(text, at);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.mid(start, end - start));
    graphemes.setPosition(at - start);
    qsizetype previous = 0;
    do
        previous = graphemes.toPreviousBoundary();
    while (previous > 0 && BetweenSurrogates(text, start + previous));
    return previous < 0 ? start : start + previous;
}

bool IsGraphemeBoundary(const QString& text, qsizetype at)
{
    const auto [start, end] = LineAround(text, at);
    if (at == start || at == end)
        return true;
    if (BetweenSurrogates(text, at))
        return false;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.mid(start, end - start));
    graphemes.setPosition(at - start);
    return graphemes.isAtBoundary();
}

bool HasRightToLeft(QStringView line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar::Direction direction = QChar::direction(line[i].unicode());
        if (direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN ||
            direction == QChar::DirRLE || direction == QChar::DirRLO || direction == QChar::DirRLI)
            return true;
    }
    return false;
}

// Printable in a log: ASCII as it is, the rest as \uXXXX.
QString Escaped(const QString& text, qsizetype limit = 80)
{
    QString out;
    for (qsizetype i = 0; i < text.size() && out.size() < limit; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QLatin1Char('\\') && c != QLatin1Char('"'))
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    if (out.size() >= limit)
        out += QStringLiteral("...(%1 units)").arg(text.size());
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString EscapedBytes(const QByteArray& bytes)
{
    return QStringLiteral("bytes %1").arg(QString::fromLatin1(bytes.left(60).toHex()));
}

// What a keyboard, an emoji picker or an input method sends at once: single
// code points of many scripts, combining marks and joiners to build clusters
// from, and whole clusters.
const QStringList& Units()
{
    static const QStringList units = {
        // ASCII and Latin letters, precomposed and combining marks.
        QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("n"), QStringLiteral("x"), QStringLiteral(" "),
        QStringLiteral("."), QStringLiteral("\u00E9"), QStringLiteral("\u00F1"), QStringLiteral("\u00C5"),
        QStringLiteral("\u1EBF"), QStringLiteral("\u0301"), QStringLiteral("\u0308"), QStringLiteral("\u0323"),
        QStringLiteral("\u0327"), QStringLiteral("\u20DD"),
        // Emoji, their modifiers, regional indicators and the joiner.
        QStringLiteral("\U0001F600"), QStringLiteral("\U0001F44D"), QStringLiteral("\U0001F3FD"),
        QStringLiteral("\u2764"), QStringLiteral("\uFE0F"), QStringLiteral("\U0001F1EB"), QStringLiteral("\U0001F1F7"),
        QStringLiteral("\u20E3"), QStringLiteral("1"), QStringLiteral("\u200D"), QStringLiteral("\U0001F468"),
        QStringLiteral("\U0001F469"), QStringLiteral("\U0001F467"), QStringLiteral("\U0001F3F3"),
        QStringLiteral("\U0001F308"), QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
        QStringLiteral("\U0001F44D\U0001F3FD"), QStringLiteral("\U0001F1EB\U0001F1F7"), QStringLiteral("\u2764\uFE0F"),
        QStringLiteral("1\uFE0F\u20E3"), QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308"),
        // CJK, Hangul syllables and jamo.
        QStringLiteral("\u4E2D"), QStringLiteral("\u6587"), QStringLiteral("\u65E5\u672C"), QStringLiteral("\uD55C"),
        QStringLiteral("\u1112"), QStringLiteral("\u1161"), QStringLiteral("\u11AB"),
        // Right to left: Hebrew, Arabic and its vowel marks.
        QStringLiteral("\u05E9"), QStringLiteral("\u05DC"), QStringLiteral("\u05D5"), QStringLiteral("\u05DD"),
        QStringLiteral("\u0645"), QStringLiteral("\u0631"), QStringLiteral("\u062D"), QStringLiteral("\u0628"),
        QStringLiteral("\u0627"), QStringLiteral("\u064E"), QStringLiteral("\u0651"),
        // Devanagari with its virama and vowel signs.
        QStringLiteral("\u0928"), QStringLiteral("\u092E"), QStringLiteral("\u0938"), QStringLiteral("\u094D"),
        QStringLiteral("\u0924"), QStringLiteral("\u0947"),
        // Characters of a line that look like breaks or nothing.
        QStringLiteral("\u2028"), QStringLiteral("\u2029"), QStringLiteral("\uFEFF"), QStringLiteral("\u00A0")};
    return units;
}

// The model: what the box should hold after each step.
struct Model {
    QString text;
    qsizetype caret = 0;
    qsizetype anchor = 0;
    // The steps Undo takes back, each one replacement.
    struct Step {
        qsizetype position = 0;
        QString removed;
        QString inserted;
        bool typing = false;
    };
    std::vector<Step> steps;
    std::size_t done = 0;
    // A composition shown at the caret, not yet text.
    bool composing = false;

    qsizetype From() const { return std::min(caret, anchor); }
    qsizetype To() const { return std::max(caret, anchor); }
    QString Selected() const { return text.mid(From(), To() - From()); }

    // [from, to) replaced as one step to undo, the caret after it. Typing at
    // the end of what was just typed adds to that step, as in Qt's text
    // boxes, unless the step was undone or redone since.
    void Replace(qsizetype from, qsizetype to, const QString& inserted, bool typing)
    {
        typing = typing && from == to;
        steps.resize(done);
        if (typing && !steps.empty() && steps.back().typing && steps.back().removed.isEmpty() &&
            steps.back().position + steps.back().inserted.size() == from) {
            steps.back().inserted += inserted;
        } else {
            steps.push_back({from, text.mid(from, to - from), inserted, typing});
            ++done;
        }
        text.replace(from, to - from, inserted);
        caret = anchor = from + inserted.size();
    }
    // In place of the selection; nothing at all when both are empty.
    void Insert(const QString& inserted, bool typing)
    {
        if (!inserted.isEmpty() || From() != To())
            Replace(From(), To(), inserted, typing);
    }
    void Undo()
    {
        if (done == 0)
            return;
        Step& step = steps[--done];
        text.replace(step.position, step.inserted.size(), step.removed);
        caret = anchor = step.position + step.removed.size();
        step.typing = false;
    }
    void Redo()
    {
        if (done == steps.size())
            return;
        Step& step = steps[done++];
        text.replace(step.position, step.removed.size(), step.inserted);
        caret = anchor = step.position + step.inserted.size();
        step.typing = false;
    }
    void Reset(const QString& to)
    {
        text = to;
        caret = anchor = 0;
        steps.clear();
        done = 0;
    }
};

// A reader's copy of the text brought up to date by a change event.
void Follow(QString& text, const QAccessibleEvent& event)
{
    if (event.type() == QAccessible::TextUpdated) {
        const auto& change = static_cast<const QAccessibleTextUpdateEvent&>(event);
        text.replace(change.changePosition(), change.textRemoved().size(), change.textInserted());
    } else if (event.type() == QAccessible::TextInserted) {
        const auto& change = static_cast<const QAccessibleTextInsertEvent&>(event);
        text.insert(change.changePosition(), change.textInserted());
    } else if (event.type() == QAccessible::TextRemoved) {
        const auto& change = static_cast<const QAccessibleTextRemoveEvent&>(event);
        text.remove(change.changePosition(), change.textRemoved().size());
    }
}

}  // namespace

class TextBoxModelTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        TextBoxAccessible::Watch({});
        box_.reset();
        twin_.reset();
    }

    // Seeded random runs, each with a screen reader active and without one
    // (the box counts characters for a reader only while one is active).
    void randomSteps_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("reader");
        bool stepsSet = false;
        const int steps = qEnvironmentVariableIntValue("LEXITALLY_TEXT_BOX_STEPS", &stepsSet);
        QList<quint32> seeds{1, 2, 3};
        if (qEnvironmentVariableIsSet("LEXITALLY_TEXT_BOX_SEED"))
            seeds = {qEnvironmentVariable("LEXITALLY_TEXT_BOX_SEED").toUInt()};
        for (const quint32 seed : seeds) {
            const int count = stepsSet ? steps : 2500;
            QTest::addRow("seed %u, no screen reader", seed) << seed << count << false;
            QTest::addRow("seed %u, a screen reader", seed) << seed << count << true;
        }
    }
    void randomSteps();

    // Left and Right take a character outside the Basic Multilingual Plane
    // (an emoji: two UTF-16 units) in one step, wherever it stands.
    void arrowKeysPassEmoji_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");  // character offsets
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("Left in Latin text") << QStringLiteral("a\U0001F600b") << 3 << int(Qt::Key_Left) << 1;
        QTest::newRow("Right in Latin text") << QStringLiteral("a\U0001F600b") << 1 << int(Qt::Key_Right) << 3;
        QTest::newRow("Left after a Devanagari letter")
            << QStringLiteral("\u0928\U0001F468") << 3 << int(Qt::Key_Left) << 1;
        QTest::newRow("Left after a Thai letter") << QStringLiteral("\u0E01\U0001F468") << 3 << int(Qt::Key_Left) << 1;
        QTest::newRow("Left in a line with Hebrew")
            << QStringLiteral("a\U0001F600b \u05E9") << 3 << int(Qt::Key_Left) << 1;
        QTest::newRow("Right in a right-to-left line")
            << QStringLiteral("\u05E9\U0001F600\u05E9") << 3 << int(Qt::Key_Right) << 1;
    }
    void arrowKeysPassEmoji()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        TextBox box;
        box.resize(384, 488);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setPlainText(text);
        box.SetSelection(box.PositionOfCharacter(from), box.PositionOfCharacter(from));
        QTest::keyClick(&box, Qt::Key(key));
        // Qt's layout offers a cursor position inside the surrogate pair
        // there (its visual order goes by UTF-16 unit in a line with
        // right-to-left text, and Qt 6.4 finds grapheme boundaries inside
        // the pair after a Devanagari or Thai letter).
        QCOMPARE(box.CharacterOffset(box.CaretPosition()), to);
    }

    // Text dragged from another program that offers it as UTF-8 alone, as
    // it may offer it to the clipboard (where the box takes it), goes in at
    // the drop.
    void dropOfUtf8Alone()
    {
        TextBox box;
        box.resize(384, 488);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setPlainText(QStringLiteral("[]"));
        const QPoint point = box.PositionRect(1).center();
        QCOMPARE(box.PositionAt(point), 1);
        QMimeData data;
        data.setData(Utf8Format, "d\xC3\xA9j\xC3\xA0\nvu");
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box.viewport(), &enter);
        QDragMoveEvent move(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box.viewport(), &move);
        QDropEvent drop(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box.viewport(), &drop);
        const InputText input = box.Utf8Text();
        QCOMPARE(QByteArray(input.text.data(), static_cast<qsizetype>(input.text.size())),
                 QByteArray("[d\xC3\xA9j\xC3\xA0\r\nvu]"));
    }

    // A double click on the row cut by the bottom edge selects a word of
    // that row, though its first click scrolls the row into view.
    void doubleClickOnTheRowCutByTheBottom()
    {
        TextBox box;
        box.resize(384, 488);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << QStringLiteral("line%1 word").arg(i);
        box.setPlainText(lines.join(QLatin1Char('\n')));
        // The first row not shown whole, and the pointer on its shown part.
        const int height = box.viewport()->height();
        qsizetype offset = 0;
        int line = 0;
        while (box.PositionRect(box.PositionOfCharacter(offset)).bottom() < height)
            offset += lines[line++].size() + 1;
        const QRect row = box.PositionRect(box.PositionOfCharacter(offset));
        QVERIFY(row.top() < height - 2);
        const QPoint point(row.x() + 2, height - 2);
        QCOMPARE(box.PositionAt(point), box.PositionAt(QPoint(point.x(), row.top() + 1)));
        QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseDClick(box.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(box.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        const qsizetype from = std::min(box.CaretPosition(), box.SelectionAnchor());
        const qsizetype to = std::max(box.CaretPosition(), box.SelectionAnchor());
        // The first click's caret is scrolled into view at once, which moves
        // the next row under the pointer before the second click.
        QCOMPARE(box.Text(from, to), QStringLiteral("line%1").arg(line));
    }

    // A screen reader follows the text by the box's change events: told of
    // every change, its copy of the text stays the box's.
    void readerToldOfChanges_data()
    {
        QTest::addColumn<QString>("action");
        for (const char* action :
             {"type", "Backspace", "paste over a selection", "append", "undo", "redo", "set anew", "clear", "cut",
              "a composition committed", "the reader's own edit", "Backspace over a line break"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void readerToldOfChanges()
    {
        QFETCH(QString, action);
        TextBox box;
        box.resize(384, 488);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setPlainText(QStringLiteral("one two\nthree"));
        QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&box, QStringLiteral("s"));
        QString followed = box.PlainText();
        TextBoxAccessible::Watch([&followed](const QAccessibleEvent& event) { Follow(followed, event); });
        if (action == "type") {
            QTest::keyClicks(&box, QStringLiteral("x"));
        } else if (action == "Backspace") {
            QTest::keyClick(&box, Qt::Key_Backspace);
        } else if (action == "paste over a selection") {
            QApplication::clipboard()->setText(QStringLiteral("a\nb"));
            box.SetSelection(2, 6);
            box.paste();
        } else if (action == "append") {
            box.appendPlainText(QStringLiteral("four"));
        } else if (action == "undo") {
            box.undo();
        } else if (action == "redo") {
            box.undo();
            followed = box.PlainText();
            box.redo();
        } else if (action == "set anew") {
            box.setPlainText(QStringLiteral("new"));
        } else if (action == "clear") {
            box.clear();
        } else if (action == "cut") {
            box.SetSelection(1, 10);
            box.cut();
        } else if (action == "a composition committed") {
            QInputMethodEvent compose(QStringLiteral("ni"), {});
            QApplication::sendEvent(&box, &compose);
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("\u4F60"));
            QApplication::sendEvent(&box, &commit);
        } else if (action == "the reader's own edit") {
            QAccessible::queryAccessibleInterface(&box)->editableTextInterface()->replaceText(0, 3,
                                                                                              QStringLiteral("R"));
        } else if (action == "Backspace over a line break") {
            QTest::keyClick(&box, Qt::Key_Home);
            QTest::keyClick(&box, Qt::Key_Backspace);
        }
        TextBoxAccessible::Watch({});
        QCOMPARE(followed, box.PlainText());
    }

private:
    struct Action {
        const char* name;
        int weight;
        void (TextBoxModelTest::*run)();
    };

    // Steps, each updating the model and checking what it cannot foresee.
    void TypeAscii();
    void TypeUnit();
    void PressReturn();
    void PressBackspace();
    void PressDelete();
    void DeleteWord();
    void MoveByKey();
    void SelectAll();
    void Select();
    void PlaceCaretAtEdge();
    void Click();
    void DoubleClick();
    void CopyOrCut();
    void Paste();
    void OfferOnClipboard();
    void Drop();
    void UndoOrRedo();
    void Compose();
    void Commit();
    void SetText();
    void DeleteSelection();
    void Scroll();

    // The whole comparison of box and model, and the invariants.
    void Check();
    void CheckCompositionGone();

    void Press(QKeySequence::StandardKey key);
    void Log(const QString& step);
    QByteArray Bytes() const;
    qsizetype BytesBefore(qsizetype offset) const { return Crlf(model_.text.left(offset)).size(); }
    // The box's caret (and anchor) taken as the model's, once found between
    // characters: for steps whose exact result the model does not foresee.
    void AdoptCaret(bool keepAnchor);
    void AdoptSelection();
    qsizetype RandomOffset();
    QString RandomText(int units, bool loneSurrogates);
    QByteArray RandomUtf8(int units);
    QPoint RandomPoint();
    int Bounded(int n) { return static_cast<int>(rng_.bounded(static_cast<quint32>(n))); }

    std::unique_ptr<TextBox> box_;
    // A box that never had a composition, to compare with once one ends.
    std::unique_ptr<TextBox> twin_;
    QAccessibleTextInterface* reader_ = nullptr;
    Model model_;
    QRandomGenerator rng_;
    std::deque<QString> log_;
    std::optional<QString> clipboard_;  // as the box takes it in
    std::optional<QPoint> doubleClicked_;
    QByteArray lastBytes_;
    std::uint64_t lastRevision_ = 0;
    // The text as a reader that follows the change events has it.
    std::shared_ptr<QString> followed_;
    int sinceComposition_ = 0;
    bool nearEdge_ = false;
};

void TextBoxModelTest::randomSteps()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QFETCH(bool, reader);
    // Whether a screen reader is active is the platform's to say: on
    // offscreen none ever is, and an AT-SPI bridge (on xcb, with an
    // accessibility bus) comes up a moment after it is asked.
    // With a reader, one that follows the text by the box's change events,
    // through the box's own watcher: no platform reader can be made active
    // offscreen.
    if (QAccessible::isActive())
        QSKIP("A screen reader is active on this platform and cannot be switched off");
    followed_.reset();
    if (reader) {
        followed_ = std::make_shared<QString>();
        // Only this box's events: the twin tells its own.
        TextBoxAccessible::Watch([this, followed = followed_](const QAccessibleEvent& event) {
            if (event.object() == box_.get())
                Follow(*followed, event);
        });
    }

    twin_ = std::make_unique<TextBox>();
    twin_->resize(384, 488);
    twin_->show();
    box_ = std::make_unique<TextBox>();
    box_->setAccessibleName(QStringLiteral("Text"));
    box_->resize(384, 488);
    box_->show();
    QVERIFY(QTest::qWaitForWindowExposed(box_.get()));
    QVERIFY(QTest::qWaitForWindowExposed(twin_.get()));
    box_->activateWindow();
    box_->setFocus();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box_.get());
    QVERIFY(accessible != nullptr);
    reader_ = accessible->textInterface();
    QVERIFY(reader_ != nullptr);
    QApplication::clipboard()->clear();

    rng_.seed(seed);
    model_ = Model();
    log_.clear();
    clipboard_.reset();
    doubleClicked_.reset();
    lastBytes_.clear();
    lastRevision_ = box_->Utf8Text().revision;
    sinceComposition_ = 0;
    nearEdge_ = false;

    static const Action actions[] = {
        {"type ASCII", 14, &TextBoxModelTest::TypeAscii},
        {"type", 16, &TextBoxModelTest::TypeUnit},
        {"Return", 4, &TextBoxModelTest::PressReturn},
        {"Backspace", 8, &TextBoxModelTest::PressBackspace},
        {"Delete", 7, &TextBoxModelTest::PressDelete},
        {"delete a word", 2, &TextBoxModelTest::DeleteWord},
        {"move", 12, &TextBoxModelTest::MoveByKey},
        {"select all", 1, &TextBoxModelTest::SelectAll},
        {"select", 5, &TextBoxModelTest::Select},
        {"caret at an edge", 4, &TextBoxModelTest::PlaceCaretAtEdge},
        {"click", 5, &TextBoxModelTest::Click},
        {"double click", 1, &TextBoxModelTest::DoubleClick},
        {"copy or cut", 3, &TextBoxModelTest::CopyOrCut},
        {"paste", 3, &TextBoxModelTest::Paste},
        {"clipboard", 2, &TextBoxModelTest::OfferOnClipboard},
        {"drop", 2, &TextBoxModelTest::Drop},
        {"undo or redo", 6, &TextBoxModelTest::UndoOrRedo},
        {"compose", 3, &TextBoxModelTest::Compose},
        {"commit", 3, &TextBoxModelTest::Commit},
        {"set text", 1, &TextBoxModelTest::SetText},
        {"delete selection", 1, &TextBoxModelTest::DeleteSelection},
        {"scroll", 1, &TextBoxModelTest::Scroll},
    };
    int total = 0;
    for (const Action& action : actions)
        total += action.weight;

    for (int step = 0; step < steps; ++step) {
        const QString before = model_.text;
        const qsizetype caret = model_.caret;
        const qsizetype anchor = model_.anchor;
        const bool composing = model_.composing;
        const Action* chosen = nullptr;
        if (nearEdge_ && Bounded(4) != 0) {
            chosen = &actions[Bounded(2) == 0 ? 3 : 4];  // Backspace or Delete there
        } else if (model_.text.size() > 3000 && Bounded(8) == 0) {
            chosen = &actions[19];  // a new text, before it grows too long
        } else {
            int pick = Bounded(total);
            for (const Action& action : actions) {
                if ((pick -= action.weight) < 0) {
                    chosen = &action;
                    break;
                }
            }
        }
        nearEdge_ = false;
        (this->*chosen->run)();
        if (!QTest::currentTestFailed()) {
            model_.composing =
                model_.composing &&
                (chosen->run == &TextBoxModelTest::Compose || chosen->run == &TextBoxModelTest::Commit ||
                 chosen->run == &TextBoxModelTest::OfferOnClipboard || chosen->run == &TextBoxModelTest::Scroll ||
                 chosen->run == &TextBoxModelTest::CopyOrCut);
            box_->repaint();  // as the caret's next blink does
            Check();
        }
        if (QTest::currentTestFailed()) {
            qInfo(
                "Failed at step %d of seed %u (LEXITALLY_TEXT_BOX_SEED=%u LEXITALLY_TEXT_BOX_STEPS=%d); the text "
                "before it: %s, caret %lld, anchor %lld%s. The last steps:",
                step, seed, seed, step + 1, qPrintable(Escaped(before, 400)), static_cast<long long>(caret),
                static_cast<long long>(anchor), composing ? ", composing" : "");
            for (const QString& line : log_)
                qInfo("  %s", qPrintable(line));
            return;
        }
    }
}

// Helpers

void TextBoxModelTest::Log(const QString& step)
{
    log_.push_back(step);
    if (log_.size() > 30)
        log_.pop_front();
}

QByteArray TextBoxModelTest::Bytes() const
{
    const InputText input = box_->Utf8Text();
    return QByteArray(input.text.data(), static_cast<qsizetype>(input.text.size()));
}

void TextBoxModelTest::Press(QKeySequence::StandardKey key)
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    QVERIFY(!bindings.isEmpty());
    const QKeyCombination combination = bindings.first()[0];
    Log(QStringLiteral("key %1").arg(bindings.first().toString()));
    QTest::keyClick(box_.get(), combination.key(), combination.keyboardModifiers());
}

void TextBoxModelTest::AdoptCaret(bool keepAnchor)
{
    const QByteArray bytes = Bytes();
    const qsizetype at = box_->CaretPosition();
    QVERIFY2(OnBoundary(bytes, at), qPrintable(QStringLiteral("caret at byte %1 inside a character").arg(at)));
    model_.caret = OffsetOf(bytes, at);
    if (!keepAnchor)
        model_.anchor = model_.caret;
}

void TextBoxModelTest::AdoptSelection()
{
    const QByteArray bytes = Bytes();
    const qsizetype anchor = box_->SelectionAnchor();
    QVERIFY2(OnBoundary(bytes, anchor), qPrintable(QStringLiteral("anchor at byte %1 inside a character").arg(anchor)));
    AdoptCaret(true);
    model_.anchor = OffsetOf(bytes, anchor);
}

// A character offset: mostly between code points, at times past the end or
// between the two halves of a surrogate pair.
qsizetype TextBoxModelTest::RandomOffset()
{
    const qsizetype size = model_.text.size();
    const int kind = Bounded(10);
    if (kind == 0)
        return size + 1 + Bounded(3);
    qsizetype offset = Bounded(static_cast<int>(size) + 1);
    if (kind > 1 && BetweenSurrogates(model_.text, offset))
        --offset;
    return offset;
}

QString TextBoxModelTest::RandomText(int units, bool loneSurrogates)
{
    static const QString breaks[] = {QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\r\n")};
    const QStringList& pool = Units();
    QString text;
    for (int i = 0; i < units; ++i) {
        const int kind = Bounded(100);
        if (kind < 10)
            text += breaks[Bounded(3)];
        else if (kind < 25)
            text += QLatin1Char(' ');
        else if (kind < 27 && loneSurrogates)
            text += QChar(static_cast<char16_t>((Bounded(2) == 0 ? 0xD800 : 0xDC00) + Bounded(0x400)));
        else if (kind < 29)
            text += QLatin1Char('\t');
        else if (kind < 60)
            text += QStringLiteral("word");
        else
            text += pool[Bounded(static_cast<int>(pool.size()))];
    }
    return text;
}

// UTF-8 as another program may offer it, at times with bytes that are not
// UTF-8: cut sequences, overlong forms, surrogates, past U+10FFFF.
QByteArray TextBoxModelTest::RandomUtf8(int units)
{
    static const QByteArray flaws[] = {"\xFF",         "\x80",         "\xC0\x80",
                                       "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                       "\xE4\xB8",     "\xF0\x9F\x98", "\xC3"};
    QByteArray utf8 = RandomText(units, false).toUtf8();
    if (Bounded(3) == 0) {
        for (int flaw = Bounded(3); flaw >= 0; --flaw) {
            const qsizetype at = Bounded(static_cast<int>(utf8.size()) + 1);
            utf8.insert(at, flaws[Bounded(static_cast<int>(std::size(flaws)))]);
        }
    }
    return utf8;
}

QPoint TextBoxModelTest::RandomPoint()
{
    return QPoint(Bounded(box_->viewport()->width()), Bounded(box_->viewport()->height()));
}

// Steps

void TextBoxModelTest::TypeAscii()
{
    static const char letters[] = "abcxyz ,.-'";
    QString typed;
    for (int i = Bounded(4); i >= 0; --i)
        typed += QLatin1Char(letters[Bounded(sizeof letters - 1)]);
    Log(QStringLiteral("type keys %1").arg(Escaped(typed)));
    QTest::keyClicks(box_.get(), typed);
    for (const QChar c : typed)
        model_.Insert(QString(c), true);
}

// One key event whose text is a code point or a whole cluster, as a
// keyboard layout or an emoji picker sends it.
void TextBoxModelTest::TypeUnit()
{
    const QString unit = Units()[Bounded(static_cast<int>(Units().size()))];
    Log(QStringLiteral("type key with text %1").arg(Escaped(unit)));
    QTest::sendKeyEvent(QTest::Click, box_.get(), Qt::Key_unknown, unit, Qt::NoModifier);
    model_.Insert(unit, true);
}

void TextBoxModelTest::PressReturn()
{
    Log(QStringLiteral("key Return"));
    QTest::keyClick(box_.get(), Qt::Key_Return);
    model_.Insert(QStringLiteral("\n"), false);
}

// One code point back (a combining mark or a joiner alone), a line break
// whole.
void TextBoxModelTest::PressBackspace()
{
    Log(QStringLiteral("key Backspace"));
    QTest::keyClick(box_.get(), Qt::Key_Backspace);
    const qsizetype caret = model_.caret;
    if (model_.From() != model_.To())
        model_.Replace(model_.From(), model_.To(), QString(), false);
    else if (caret > 0)
        model_.Replace(caret - (BetweenSurrogates(model_.text, caret - 1) ? 2 : 1), caret, QString(), false);
}

// The next grapheme cluster, as the box's layout moves over it.
void TextBoxModelTest::PressDelete()
{
    Log(QStringLiteral("key Delete"));
    QTest::keyClick(box_.get(), Qt::Key_Delete);
    const qsizetype caret = model_.caret;
    if (model_.From() != model_.To())
        model_.Replace(model_.From(), model_.To(), QString(), false);
    else if (caret < model_.text.size() && model_.text[caret] == QLatin1Char('\n'))
        model_.Replace(caret, caret + 1, QString(), false);  // the line break whole
    else if (caret < model_.text.size())
        model_.Replace(caret, NextGrapheme(model_.text, caret), QString(), false);
}

// Where a word starts or ends is the box's to say; what goes must be the
// text between the caret and there.
void TextBoxModelTest::DeleteWord()
{
    const bool back = Bounded(2) == 0;
    const qsizetype from = model_.From();
    const qsizetype to = model_.To();
    Press(back ? QKeySequence::DeleteStartOfWord : QKeySequence::DeleteEndOfWord);
    if (QTest::currentTestFailed())
        return;
    if (from != to) {
        model_.Replace(from, to, QString(), false);
        return;
    }
    const QString now = box_->PlainText();
    const QString& text = model_.text;
    const QByteArray bytes = Bytes();
    QVERIFY(OnBoundary(bytes, box_->CaretPosition()));
    const qsizetype caret = OffsetOf(bytes, box_->CaretPosition());
    if (back) {
        QVERIFY(caret <= from);
        QCOMPARE(now, text.left(caret) + text.mid(from));
        if (caret < from)
            model_.Replace(caret, from, QString(), false);
    } else {
        QCOMPARE(caret, from);
        const qsizetype end = from + text.size() - now.size();
        QVERIFY(end >= from);
        QCOMPARE(now, text.left(from) + text.mid(end));
        if (end > from)
            model_.Replace(from, end, QString(), false);
    }
}

void TextBoxModelTest::MoveByKey()
{
    enum Kind { Character, Other, Start, End };
    static const struct {
        QKeySequence::StandardKey key;
        bool select;
        Kind kind;
        bool next;
    } motions[] = {
        {QKeySequence::MoveToNextChar, false, Character, true},
        {QKeySequence::MoveToPreviousChar, false, Character, false},
        {QKeySequence::SelectNextChar, true, Character, true},
        {QKeySequence::SelectPreviousChar, true, Character, false},
        {QKeySequence::MoveToNextWord, false, Other, true},
        {QKeySequence::MoveToPreviousWord, false, Other, false},
        {QKeySequence::SelectNextWord, true, Other, true},
        {QKeySequence::SelectPreviousWord, true, Other, false},
        {QKeySequence::MoveToNextLine, false, Other, true},
        {QKeySequence::MoveToPreviousLine, false, Other, false},
        {QKeySequence::SelectNextLine, true, Other, true},
        {QKeySequence::SelectPreviousLine, true, Other, false},
        {QKeySequence::MoveToStartOfLine, false, Other, false},
        {QKeySequence::MoveToEndOfLine, false, Other, true},
        {QKeySequence::SelectStartOfLine, true, Other, false},
        {QKeySequence::SelectEndOfLine, true, Other, true},
        {QKeySequence::MoveToNextPage, false, Other, true},
        {QKeySequence::MoveToPreviousPage, false, Other, false},
        {QKeySequence::SelectNextPage, true, Other, true},
        {QKeySequence::SelectPreviousPage, true, Other, false},
        {QKeySequence::MoveToStartOfDocument, false, Start, false},
        {QKeySequence::MoveToEndOfDocument, false, End, true},
        {QKeySequence::SelectStartOfDocument, true, Start, false},
        {QKeySequence::SelectEndOfDocument, true, End, true},
    };
    const auto& motion = motions[Bounded(static_cast<int>(std::size(motions)))];
    const bool selection = model_.From() != model_.To();
    const qsizetype side = motion.next ? model_.To() : model_.From();
    // Where Left and Right go in a line without right-to-left text: a
    // grapheme cluster on, or over the line break at the line's end.
    const QString text = model_.text;
    const qsizetype caret = model_.caret;
    const auto line = LineAround(text, caret);
    const qsizetype step =
        motion.next ? (caret == line.second ? std::min(caret + 1, text.size()) : NextGrapheme(text, caret))
                    : (caret == line.first ? std::max<qsizetype>(caret - 1, 0) : PreviousGrapheme(text, caret));
    Press(motion.key);
    if (QTest::currentTestFailed())
        return;
    AdoptCaret(motion.select);
    if (QTest::currentTestFailed())
        return;
    if (motion.kind == Start)
        QCOMPARE(model_.caret, 0);
    else if (motion.kind == End)
        QCOMPARE(model_.caret, model_.text.size());
    else if (motion.kind == Character && !motion.select && selection)
        QCOMPARE(model_.caret, side);  // a selection collapses to its side
    else if (motion.kind == Character && !HasRightToLeft(QStringView(text).mid(line.first, line.second - line.first)))
        QCOMPARE(model_.caret, step);
    else if (motion.kind == Character)  // Qt's visual order, which may stop inside a cluster
        QVERIFY2(model_.caret != caret || caret == 0 || caret == text.size(), "the caret did not move");
}

void TextBoxModelTest::SelectAll()
{
    if (Bounded(2) == 0) {
        Press(QKeySequence::SelectAll);
    } else {
        Log(QStringLiteral("selectAll()"));
        box_->selectAll();
    }
    model_.anchor = 0;
    model_.caret = model_.text.size();
}

// A selection set as a screen reader or a caller sets it, by offsets; an
// offset between the halves of a surrogate pair goes to one side of it.
void TextBoxModelTest::Select()
{
    const qsizetype anchor = RandomOffset();
    const qsizetype caret = Bounded(3) == 0 ? anchor : RandomOffset();
    Log(QStringLiteral("SetSelection(PositionOfCharacter(%1), PositionOfCharacter(%2))").arg(anchor).arg(caret));
    box_->SetSelection(box_->PositionOfCharacter(anchor), box_->PositionOfCharacter(caret));
    const QString& text = model_.text;
    const auto resolve = [&](qsizetype offset) { return std::min(offset, text.size()); };
    const qsizetype wantedAnchor = resolve(anchor);
    const qsizetype wantedCaret = resolve(caret);
    AdoptSelection();
    if (QTest::currentTestFailed())
        return;
    for (const auto& [wanted, got] : {std::pair(wantedAnchor, model_.anchor), std::pair(wantedCaret, model_.caret)}) {
        if (BetweenSurrogates(text, wanted))
            QVERIFY(got == wanted - 1 || got == wanted + 1);
        else
            QCOMPARE(got, wanted);
    }
}

// The caret next to a line break or inside a grapheme cluster, where
// Backspace and Delete most often go wrong; one of them follows.
void TextBoxModelTest::PlaceCaretAtEdge()
{
    const QString& text = model_.text;
    std::vector<qsizetype> edges;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (BetweenSurrogates(text, i))
            continue;
        if ((i > 0 && text[i - 1] == QLatin1Char('\n')) || (i < text.size() && text[i] == QLatin1Char('\n')) ||
            !IsGraphemeBoundary(text, i))
            edges.push_back(i);
    }
    const qsizetype at = edges.empty() ? model_.caret : edges[Bounded(static_cast<int>(edges.size()))];
    Log(QStringLiteral("SetSelection at offset %1 (%2 before it)").arg(at).arg(Escaped(text.mid(at - 3, 3))));
    const qsizetype position = box_->PositionOfCharacter(at);
    box_->SetSelection(position, position);
    model_.caret = model_.anchor = at;
    nearEdge_ = true;
}

// A click where PositionAt says; a third click after a double click at the
// same place selects the line with its line break.
void TextBoxModelTest::Click()
{
    const QPoint point = RandomPoint();
    const bool shift = Bounded(4) == 0;
    const bool third =
        doubleClicked_ && (point - *doubleClicked_).manhattanLength() < QApplication::startDragDistance();
    // Unknown while a composition is shown, which moves what stands after the caret.
    const qsizetype expected = model_.composing ? -1 : box_->PositionAt(point);
    Log(QStringLiteral("%1click at (%2, %3)").arg(shift ? "Shift+" : "").arg(point.x()).arg(point.y()));
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, point);
    if (third) {
        doubleClicked_.reset();
        AdoptSelection();
        if (QTest::currentTestFailed() || expected < 0)
            return;
        const qsizetype at = OffsetOf(lastBytes_, expected);
        const QString& text = model_.text;
        const qsizetype end = text.indexOf(QLatin1Char('\n'), at);
        QCOMPARE(model_.anchor, at == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1);
        QCOMPARE(model_.caret, end < 0 ? text.size() : end + 1);
        return;
    }
    AdoptCaret(shift);
    if (expected >= 0 && !QTest::currentTestFailed())
        QCOMPARE(box_->CaretPosition(), expected);
}

// The word under the pointer, whose bounds are the box's to say.
void TextBoxModelTest::DoubleClick()
{
    const QPoint point = RandomPoint();
    Log(QStringLiteral("double click at (%1, %2)").arg(point.x()).arg(point.y()));
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    // The first click may have scrolled a row cut by the bottom edge into
    // view: the second one selects the word under the pointer then.
    const qsizetype under = box_->PositionAt(point);
    QTest::mouseDClick(box_->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(box_->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    doubleClicked_ = point;
    AdoptSelection();
    if (QTest::currentTestFailed())
        return;
    const qsizetype from = std::min(box_->CaretPosition(), box_->SelectionAnchor());
    const qsizetype to = std::max(box_->CaretPosition(), box_->SelectionAnchor());
    QVERIFY2(from <= under && under <= to,
             qPrintable(QStringLiteral("the word selected, bytes %1 to %2, is not under the pointer at byte %3")
                            .arg(from)
                            .arg(to)
                            .arg(under)));
}

void TextBoxModelTest::CopyOrCut()
{
    const int kind = Bounded(4);
    if (kind == 0) {
        Press(QKeySequence::Copy);
    } else if (kind == 1) {
        Log(QStringLiteral("copy()"));
        box_->copy();  // the one command that leaves a composition open
    } else if (kind == 2) {
        Press(QKeySequence::Cut);
    } else {
        Log(QStringLiteral("cut()"));
        box_->cut();
    }
    if (kind != 1)
        model_.composing = false;
    if (model_.From() == model_.To())
        return;
    clipboard_ = model_.Selected();
    QCOMPARE(QApplication::clipboard()->text(), *clipboard_);
    if (kind >= 2)
        model_.Replace(model_.From(), model_.To(), QString(), false);
}

void TextBoxModelTest::Paste()
{
    if (Bounded(2) == 0) {
        Press(QKeySequence::Paste);
    } else {
        Log(QStringLiteral("paste()"));
        box_->paste();
    }
    if (clipboard_)
        model_.Insert(*clipboard_, false);
}

// Text that another program put on the clipboard: as UTF-16 text, as UTF-8
// bytes alone, or both.
void TextBoxModelTest::OfferOnClipboard()
{
    const int kind = Bounded(3);
    if (kind == 0) {
        const QString text = RandomText(1 + Bounded(12), true);
        Log(QStringLiteral("clipboard gets text %1").arg(Escaped(text)));
        QApplication::clipboard()->setText(text);
        clipboard_ = Taken(text);
        return;
    }
    const QByteArray utf8 = kind == 1 ? RandomUtf8(1 + Bounded(12)) : RandomText(1 + Bounded(12), false).toUtf8();
    Log(QStringLiteral("clipboard gets UTF-8 %1%2").arg(EscapedBytes(utf8), kind == 2 ? " and the same text" : ""));
    auto* data = new QMimeData;
    if (kind == 2)
        data->setText(QString::fromUtf8(utf8));
    data->setData(Utf8Format, utf8);
    QApplication::clipboard()->setMimeData(data);
    clipboard_ = TakenUtf8(utf8);
}

// Text dragged from another program and dropped at a point: it goes in
// there, the selection left alone. It may be offered as UTF-16, as UTF-8
// with it, or as UTF-8 alone.
void TextBoxModelTest::Drop()
{
    const QPoint point = RandomPoint();
    QMimeData data;
    QString taken;
    if (Bounded(2) == 0) {
        const QString text = RandomText(1 + Bounded(8), true);
        Log(QStringLiteral("drop text %1 at (%2, %3)").arg(Escaped(text)).arg(point.x()).arg(point.y()));
        data.setText(text);
        taken = Taken(text);
    } else {
        const QByteArray utf8 = RandomUtf8(1 + Bounded(8));
        Log(QStringLiteral("drop UTF-8 %1 with its text at (%2, %3)")
                .arg(EscapedBytes(utf8))
                .arg(point.x())
                .arg(point.y()));
        if (Bounded(2) == 0)
            data.setText(QString::fromUtf8(utf8));
        data.setData(Utf8Format, utf8);
        taken = TakenUtf8(utf8);
    }
    const QByteArray before = Bytes();
    // Unknown while a composition is shown, which moves what stands after the caret.
    const qsizetype expected = model_.composing ? -1 : box_->PositionAt(point);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box_->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box_->viewport(), &move);
    QDropEvent drop(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box_->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    // Where it went in: before the caret by what went in.
    const qsizetype at = box_->CaretPosition() - Crlf(taken).size();
    QVERIFY2(OnBoundary(before, at), qPrintable(QStringLiteral("dropped at byte %1, inside a character").arg(at)));
    if (expected >= 0)
        QCOMPARE(at, expected);
    model_.caret = model_.anchor = OffsetOf(before, at);
    model_.Insert(taken, false);
}

void TextBoxModelTest::UndoOrRedo()
{
    const bool undo = Bounded(3) != 0;
    if (Bounded(2) == 0) {
        Press(undo ? QKeySequence::Undo : QKeySequence::Redo);
    } else {
        Log(undo ? QStringLiteral("undo()") : QStringLiteral("redo()"));
        undo ? box_->undo() : box_->redo();
    }
    undo ? model_.Undo() : model_.Redo();
}

// A composition shown at the caret, at times with its own cursor; an empty
// one ends it.
void TextBoxModelTest::Compose()
{
    static const QString preedits[] = {QStringLiteral("n"),
                                       QStringLiteral("ni"),
                                       QStringLiteral("nihao"),
                                       QStringLiteral("\u3055"),
                                       QStringLiteral("\u1112\u1161"),
                                       QStringLiteral("a\u0301"),
                                       QString()};
    const QString preedit = preedits[Bounded(static_cast<int>(std::size(preedits)))];
    QList<QInputMethodEvent::Attribute> attributes;
    if (Bounded(2) == 0)
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor,
                                                   Bounded(static_cast<int>(preedit.size()) + 1), 1);
    Log(QStringLiteral("compose %1%2")
            .arg(Escaped(preedit),
                 attributes.isEmpty() ? QString() : QStringLiteral(", its cursor at %1").arg(attributes[0].start)));
    QInputMethodEvent event(preedit, attributes);
    QApplication::sendEvent(box_.get(), &event);
    model_.composing = !preedit.isEmpty();
}

// A commit of the input method, at times replacing text around the caret
// (within what it was told surrounds the caret) or composing on.
void TextBoxModelTest::Commit()
{
    QString commit;
    for (int i = Bounded(4); i > 0; --i)
        commit += Units()[Bounded(static_cast<int>(Units().size()))];
    int start = 0;
    int length = 0;
    if (Bounded(3) == 0) {
        const QString surrounding = box_->inputMethodQuery(Qt::ImSurroundingText).toString();
        const int cursor = box_->inputMethodQuery(Qt::ImCursorPosition).toInt();
        int from = Bounded(static_cast<int>(surrounding.size()) + 1);
        int to = std::min(static_cast<int>(surrounding.size()), from + Bounded(5));
        from -= BetweenSurrogates(surrounding, from) ? 1 : 0;
        to += BetweenSurrogates(surrounding, to) ? 1 : 0;
        start = from - cursor;
        length = to - from;
    }
    const QString preedit = Bounded(4) == 0 ? QStringLiteral("ka") : QString();
    Log(QStringLiteral("commit %1 replacing %2 from %3%4")
            .arg(Escaped(commit))
            .arg(length)
            .arg(start)
            .arg(preedit.isEmpty() ? QString() : QStringLiteral(", composing on")));
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit, start, length);
    QApplication::sendEvent(box_.get(), &event);
    if (length > 0) {
        model_.anchor = model_.caret + start;
        model_.caret = model_.anchor + length;
    }
    // An empty commit with nothing to replace only updates the composition.
    if (!commit.isEmpty() || length > 0)
        model_.Insert(Taken(commit), true);
    model_.composing = !preedit.isEmpty();
}

void TextBoxModelTest::SetText()
{
    const int kind = Bounded(model_.text.size() > 3000 ? 2 : 6);
    if (kind == 0) {
        QString text = RandomText(Bounded(60), true);
        if (Bounded(4) == 0) {
            // A line long enough to be laid out in parts.
            QString line;
            while (line.size() < 2500 + Bounded(2500))
                line += Bounded(6) == 0 ? Units()[Bounded(static_cast<int>(Units().size()))] : QStringLiteral("words ");
            text.insert(Bounded(text.size() + 1), line);
        }
        Log(QStringLiteral("setPlainText(%1)").arg(Escaped(text, 400)));
        box_->setPlainText(text);
        model_.Reset(Taken(text));
    } else if (kind == 1) {
        Log(QStringLiteral("clear()"));
        box_->clear();
        model_.Reset(QString());
    } else if (kind <= 3) {
        const QString text = RandomText(Bounded(10), true);
        Log(QStringLiteral("appendPlainText(%1)").arg(Escaped(text)));
        box_->appendPlainText(text);
        const qsizetype end = model_.text.size();
        model_.Replace(end, end, (end > 0 ? QStringLiteral("\n") : QString()) + Taken(text), false);
    } else {
        const QByteArray utf8 = RandomUtf8(Bounded(10));
        Log(QStringLiteral("InsertUtf8(%1)").arg(EscapedBytes(utf8)));
        box_->InsertUtf8(utf8);
        model_.Insert(TakenUtf8(utf8), false);
    }
}

void TextBoxModelTest::DeleteSelection()
{
    Log(QStringLiteral("deleteSelection()"));
    box_->deleteSelection();
    if (model_.From() != model_.To())
        model_.Replace(model_.From(), model_.To(), QString(), false);
}

void TextBoxModelTest::Scroll()
{
    const qsizetype offset = RandomOffset();
    Log(QStringLiteral("ScrollTo(PositionOfCharacter(%1))").arg(offset));
    box_->ScrollTo(box_->PositionOfCharacter(offset));
}

// Checks

void TextBoxModelTest::Check()
{
    const QString& text = model_.text;
    const InputText input = box_->Utf8Text();
    const QByteArray bytes = Bytes();
    QVERIFY2(IsUtf8(bytes), "the box's text is not UTF-8");
    QVERIFY2(!HasLoneLineBreakByte(bytes), "a CR or LF of the box's text is not part of a CR LF");
    QCOMPARE(bytes, Crlf(text));
    if (bytes != lastBytes_)
        QVERIFY2(input.revision != lastRevision_, "the text changed, its revision did not");
    lastBytes_ = bytes;
    lastRevision_ = input.revision;
    QCOMPARE(box_->PlainText(), text);
    if (followed_)
        QCOMPARE(*followed_, text);  // as a reader that follows the change events has it

    const qsizetype caret = box_->CaretPosition();
    QCOMPARE(caret, BytesBefore(model_.caret));
    QCOMPARE(box_->SelectionAnchor(), BytesBefore(model_.anchor));
    QCOMPARE(box_->CharacterOffset(caret), model_.caret);
    QCOMPARE(box_->PositionOfCharacter(box_->CharacterOffset(caret)), caret);
    QCOMPARE(box_->CharacterOffset(box_->SelectionAnchor()), model_.anchor);
    QVERIFY(box_->PositionRect(caret).height() > 0);

    // The screen reader's view, at a few places.
    QCOMPARE(reader_->characterCount(), text.size());
    QCOMPARE(reader_->cursorPosition(), model_.caret);
    QCOMPARE(reader_->selectionCount(), model_.From() != model_.To() ? 1 : 0);
    if (model_.From() != model_.To()) {
        int start = -1;
        int end = -1;
        reader_->selection(0, &start, &end);
        QCOMPARE(start, model_.From());
        QCOMPARE(end, model_.To());
    }
    for (int i = 0; i < 3; ++i) {
        qsizetype from = Bounded(static_cast<int>(text.size()) + 1);
        qsizetype to = std::min<qsizetype>(text.size(), from + Bounded(12));
        from -= BetweenSurrogates(text, from) ? 1 : 0;
        to += BetweenSurrogates(text, to) ? 1 : 0;
        QCOMPARE(reader_->text(static_cast<int>(from), static_cast<int>(to)), text.mid(from, to - from));
    }

    // The input method's view: the text around the caret, within its line.
    const QString surrounding = box_->inputMethodQuery(Qt::ImSurroundingText).toString();
    const int cursor = box_->inputMethodQuery(Qt::ImCursorPosition).toInt();
    QVERIFY(!surrounding.contains(QLatin1Char('\n')));
    QVERIFY(cursor >= 0 && cursor <= surrounding.size() && cursor <= model_.caret);
    QCOMPARE(text.mid(model_.caret - cursor, surrounding.size()), surrounding);
    const auto [lineStart, lineEnd] = LineAround(text, model_.caret);
    if (Crlf(text.mid(lineStart, lineEnd - lineStart)).size() < 1500)  // laid out whole
        QCOMPARE(surrounding, text.mid(lineStart, lineEnd - lineStart));
    QCOMPARE(box_->inputMethodQuery(Qt::ImCurrentSelection).toString(), model_.Selected());

    if (model_.composing)
        sinceComposition_ = 3;
    else if (sinceComposition_ > 0)
        CheckCompositionGone();
}

// Once a composition has ended the caret stands where it would in a box
// that never had one.
void TextBoxModelTest::CheckCompositionGone()
{
    --sinceComposition_;
    twin_->setPlainText(model_.text);
    twin_->SetSelection(BytesBefore(model_.anchor), BytesBefore(model_.caret));
    QCOMPARE(box_->PositionRect(box_->CaretPosition()).x(), twin_->PositionRect(twin_->CaretPosition()).x());
    QCOMPARE(box_->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(),
             twin_->inputMethodQuery(Qt::ImCursorRectangle).toRect().x());
}

QTEST_MAIN(TextBoxModelTest)
#include "TextBoxModelTest.moc"
