/*
 * Presents a TextBox to Qt's accessibility as an editable text. The reader counts in UTF-16 units
 * with a line break as one character, while the box counts in bytes, so calls convert their
 * offsets on the way in and out; the object itself keeps no text. Queries by item first resolve
 * the asked offset, then find the item within the one line that holds it. Edits are made as a
 * selection in the box followed by an insertion over it. Events pass through a single function
 * that also serves one watcher, shared by all the boxes.
 */
#include "TextBoxAccessible.h"

#include <QAbstractScrollArea>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <algorithm>

#include "TextBox.h"

namespace lexitally {

namespace {

QAccessibleInterface* TextBoxFactory(const QString& className, QObject* object)
{
    // Qt offers the class names of an object from its own class up through its bases, so the name
    // carries its namespace and a class derived from TextBox matches too. A null result leaves the
    // object to other factories.
    if (className == QLatin1String("lexitally::TextBox") && object->isWidgetType())
        return new TextBoxAccessible(static_cast<TextBox*>(object));
    return nullptr;
}

// The finder's boundaries that delimit items, as in Qt's own text
// interface; a break opportunity alone, as between two spaces, does not.
bool Delimits(const QTextBoundaryFinder& finder)
{
    return finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
}

QString Found(QString text, int start, int end, int* startOffset, int* endOffset)
{
    *startOffset = start;
    *endOffset = end;
    return text;
}

}  // namespace

TextBoxAccessible::TextBoxAccessible(TextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

void TextBoxAccessible::Install()
{
    // A local static is initialised once, so repeated calls install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(TextBoxFactory);
        return true;
    }();
    static_cast<void>(installed);
}

namespace {

// Built on first use and empty until Watch sets it; an empty function tests false, which Tell and
// Listening rely on.
TextBoxAccessible::Watcher& TheWatcher()
{
    static TextBoxAccessible::Watcher watcher;
    return watcher;
}

}  // namespace

void TextBoxAccessible::Tell(QAccessibleEvent& event)
{
    // The watcher hears the event whether or not an accessibility client is active, and before Qt
    // does.
    if (TheWatcher())
        TheWatcher()(event);
    QAccessible::updateAccessibility(&event);
}

bool TextBoxAccessible::Listening() { return QAccessible::isActive() || TheWatcher(); }

void TextBoxAccessible::Watch(Watcher watcher) { TheWatcher() = std::move(watcher); }

TextBox& TextBoxAccessible::Box() const { return *static_cast<TextBox*>(widget()); }

QAccessible::State TextBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

QString TextBoxAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return Box().PlainText();
    return QAccessibleWidget::text(kind);
}

void* TextBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Each interface is a separate base with its own address within the object. The cast must come
    // before the conversion to void*, or the caller would read the wrong base through the pointer.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void TextBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    // The caret may stand before the anchor; the reader gets the lower offset first either way. In
    // "a", CR LF, "b", byte 3 is reported as character 2.
    const qsizetype from = std::min(Box().CaretPosition(), Box().SelectionAnchor());
    const qsizetype to = std::max(Box().CaretPosition(), Box().SelectionAnchor());
    *startOffset = static_cast<int>(Box().CharacterOffset(from));
    *endOffset = static_cast<int>(Box().CharacterOffset(to));
}

int TextBoxAccessible::selectionCount() const { return Box().CaretPosition() != Box().SelectionAnchor() ? 1 : 0; }

// The box has one selection, so adding one replaces what was selected.
void TextBoxAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void TextBoxAccessible::removeSelection(int selectionIndex)
{
    // Collapses the selection onto the caret, which stays where it is.
    if (selectionIndex == 0)
        Box().SetSelection(Box().CaretPosition(), Box().CaretPosition());
}

void TextBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The start becomes the anchor and the end the caret, so an end before the start selects
    // backwards.
    if (selectionIndex == 0)
        Box().SetSelection(Box().PositionOfCharacter(startOffset), Box().PositionOfCharacter(endOffset));
}

int TextBoxAccessible::cursorPosition() const { return static_cast<int>(Box().CharacterOffset(Box().CaretPosition())); }

void TextBoxAccessible::setCursorPosition(int position)
{
    const qsizetype at = Box().PositionOfCharacter(position);
    Box().SetSelection(at, at);
}

QString TextBoxAccessible::text(int startOffset, int endOffset) const
{
    return Box().Text(Box().PositionOfCharacter(startOffset), Box().PositionOfCharacter(endOffset));
}

int TextBoxAccessible::characterCount() const { return static_cast<int>(Box().Document().CharacterCount()); }

QRect TextBoxAccessible::characterRect(int offset) const
{
    // The box answers in viewport coordinates and the reader expects screen coordinates; only the
    // corner needs mapping, the size is kept.
    const QRect rect = Box().PositionRect(Box().PositionOfCharacter(offset));
    return QRect(Box().viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int TextBoxAccessible::offsetAtPoint(const QPoint& point) const
{
    return static_cast<int>(Box().CharacterOffset(Box().PositionAt(Box().viewport()->mapFromGlobal(point))));
}

void TextBoxAccessible::scrollToSubstring(int startIndex, int)
{
    // Only the start is brought into view; the end of the substring is ignored.
    Box().ScrollTo(Box().PositionOfCharacter(startIndex));
}

QString TextBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}

int TextBoxAccessible::AskedOffset(int offset, int count) const
{
    // With a count of 10, -1 becomes 10, 10 stays, and 11 or -3 gives -1. An empty text gives -1
    // for whatever is asked, so callers that go on have a count of at least 1.
    if (offset == -1)
        offset = count;
    else if (offset == -2)
        offset = cursorPosition();
    return count > 0 && offset >= 0 && offset <= count ? offset : -1;
}

TextBoxAccessible::Line TextBoxAccessible::LineAt(int offset) const
{
    const TextDocument& document = Box().Document();
    const qsizetype position = document.PositionOfCharacter(offset);
    // A character offset on a line break gives the position of its CR; the
    // line ends after its line break.
    const qsizetype lineEnd = document.LineEnd(position);
    // The two bytes are the CR LF, which the last line lacks. In "ab", CR LF, "cd", offset 2 is
    // byte 2: the line runs from byte 0 to 4 and comes back as offset 0 with three characters, the
    // break included. Offset 5, the end of the text, gives "cd" at offset 3.
    const qsizetype end = lineEnd < document.Size() ? lineEnd + 2 : lineEnd;
    const qsizetype start = document.LineStart(position);
    return {static_cast<int>(document.CharacterOffset(start)), document.Text(start, end)};
}

QString TextBoxAccessible::ItemAt(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                  int* endOffset) const
{
    // Graphemes, words and sentences end at a line break, so the line holding
    // the offset is all the finder needs to see.
    const Line line = LineAt(offset);
    const auto size = static_cast<int>(line.text.size());
    const int at = offset - line.offset;
    // Also keeps the forward search below finite: from the end of the line the finder has no next
    // boundary and returns -1, which would pass for a position before the end.
    if (at < 0 || at >= size)
        return Found(QString(), -1, -1, startOffset, endOffset);
    QTextBoundaryFinder finder(boundaryType == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
                               : boundaryType == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                           : QTextBoundaryFinder::Sentence,
                               line.text);
    finder.setPosition(at);
    // The offset may lie inside an item, so the search first goes back to its start. For words in
    // "ab cd", offset 4 goes back to 3 and then on to 5, giving "cd"; offset 2 is already a
    // boundary and gives the space alone, from 2 to 3.
    while (finder.position() > 0 && !Delimits(finder))
        finder.toPreviousBoundary();
    const auto start = static_cast<int>(finder.position());
    // From a position before the line's end the next boundary is at most the
    // end, where the item stops whatever the finder says of it.
    while (finder.toNextBoundary() < size && !Delimits(finder)) {}
    const auto end = static_cast<int>(finder.position());
    return Found(line.text.mid(start, end - start), line.offset + start, line.offset + end, startOffset, endOffset);
}

QString TextBoxAccessible::TextAt(int offset, int count, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                  int* endOffset) const
{
    switch (boundaryType) {
    case QAccessible::NoBoundary:
        return Found(text(0, count), 0, count, startOffset, endOffset);
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        Line line = LineAt(offset);
        const int start = line.offset;
        // The length includes the line break, so the end is also the start of the next line, which
        // textAfterOffset uses.
        const auto end = static_cast<int>(start + line.text.size());
        return Found(std::move(line.text), start, end, startOffset, endOffset);
    }
    case QAccessible::CharBoundary:
        if (offset == count)
            return Found(QString(), -1, -1, startOffset, endOffset);
        return ItemAt(offset, boundaryType, startOffset, endOffset);
    default:
        // At the end of the text, where the caret is after typing, the word
        // or sentence that ends there.
        return ItemAt(std::min(offset, count - 1), boundaryType, startOffset, endOffset);
    }
}

QString TextBoxAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                        int* endOffset) const
{
    *startOffset = *endOffset = -1;
    // Counted once and passed down, so that the bounds check and the search agree on the end of
    // the text.
    const int count = characterCount();
    offset = AskedOffset(offset, count);
    if (offset < 0)
        return QString();
    return TextAt(offset, count, boundaryType, startOffset, endOffset);
}

QString TextBoxAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const
{
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    offset = AskedOffset(offset, count);
    if (offset < 0 || boundaryType == QAccessible::NoBoundary)
        return QString();
    // The item before is the one ending where the item at the offset starts.
    // After the last grapheme there is none, so the one before the end of the
    // text is the last; the word, sentence or line there is the last one.
    int start = count;
    // For words in "ab cd", offset 4 lies in the item starting at 3, so the answer is the item
    // holding 2, the space.
    if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary) {
        start = LineAt(offset).offset;
    } else if (boundaryType != QAccessible::CharBoundary || offset < count) {
        int end = -1;
        TextAt(offset, count, boundaryType, &start, &end);
    }
    // Nothing precedes the first item, and a start of -1 means no item was found.
    if (start <= 0)
        return QString();
    return TextAt(start - 1, count, boundaryType, startOffset, endOffset);
}

QString TextBoxAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const
{
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    offset = AskedOffset(offset, count);
    if (offset < 0 || offset == count || boundaryType == QAccessible::NoBoundary)
        return QString();
    int start = -1;
    int end = -1;
    const QString item = TextAt(offset, count, boundaryType, &start, &end);
    // After a line break comes a line, an empty one after a break at the
    // end; after any other item at the end of the text, nothing.
    const bool line = boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary;
    // The end must be checked here because TextAt moves a word or sentence offset at the end back
    // by one, and would return the last item again. For lines, "ab" with a break has 3 characters:
    // the line after offset 0 is empty, from 3 to 3.
    if (line ? !item.endsWith(QLatin1Char('\n')) : end >= count)
        return QString();
    return TextAt(end, count, boundaryType, startOffset, endOffset);
}

void TextBoxAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, QString()); }

void TextBoxAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void TextBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // The order matters: InsertUtf8 replaces whatever is selected. Equal offsets make this a plain
    // insertion, an empty text a deletion, and the user's earlier selection is given up in each
    // case.
    Box().SetSelection(Box().PositionOfCharacter(startOffset), Box().PositionOfCharacter(endOffset));
    Box().InsertUtf8(text.toUtf8());
}

}  // namespace lexitally
