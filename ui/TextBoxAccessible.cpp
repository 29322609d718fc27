/*
 * Answers a screen reader's questions about a TextBox and carries out its edits, keeping no state
 * of its own: text, caret and selection stay in the box. Qt counts UTF-16 characters with a line
 * break as one, the box counts UTF-8 bytes with CR LF as two. So offsets coming in pass through
 * PositionOfCharacter, and positions going out through CharacterOffset. Edits select a range and
 * then insert over it, which makes the box's own undo cover them.
 */
#include "TextBoxAccessible.h"

#include <QAbstractScrollArea>
#include <QWidget>

#include <algorithm>

#include "TextBox.h"

namespace lexitally {

namespace {

QAccessibleInterface* TextBoxFactory(const QString& className, QObject* object)
{
    // The static_cast relies on this name check; null leaves other objects to the rest of Qt's
    // lookup.
    if (className == QLatin1String("lexitally::TextBox") && object->isWidgetType())
        return new TextBoxAccessible(static_cast<TextBox*>(object));
    return nullptr;
}

}  // namespace

TextBoxAccessible::TextBoxAccessible(TextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

void TextBoxAccessible::Install()
{
    // A function-local static runs its initializer once, so repeated calls register the factory a
    // single time.
    static const bool installed = [] {
        QAccessible::installFactory(TextBoxFactory);
        return true;
    }();
    static_cast<void>(installed);
}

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
    // Each interface base sits at its own address within the object, so the cast has to come
    // before the pointer turns into void*.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void TextBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // Without a selection, or for an index other than 0, both offsets stay 0.
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    // The caret may lie before the anchor: anchor 7 and caret 3 are reported as 3 to 7.
    const qsizetype from = std::min(Box().CaretPosition(), Box().SelectionAnchor());
    const qsizetype to = std::max(Box().CaretPosition(), Box().SelectionAnchor());
    *startOffset = static_cast<int>(Box().CharacterOffset(from));
    *endOffset = static_cast<int>(Box().CharacterOffset(to));
}

int TextBoxAccessible::selectionCount() const { return Box().CaretPosition() != Box().SelectionAnchor() ? 1 : 0; }

// The box holds one selection, so adding one replaces it.
void TextBoxAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void TextBoxAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        Box().SetSelection(Box().CaretPosition(), Box().CaretPosition());
}

void TextBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The start becomes the anchor and the end becomes the caret.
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

int TextBoxAccessible::characterCount() const
{
    // The byte size is the end position, and its character offset is the count: "a", CR LF, "b" is
    // 4 bytes but 3 characters.
    return static_cast<int>(Box().CharacterOffset(Box().Utf8Text().text.size()));
}

QRect TextBoxAccessible::characterRect(int offset) const
{
    const QRect rect = Box().PositionRect(Box().PositionOfCharacter(offset));
    // The box answers in viewport coordinates, while accessibility works in screen coordinates.
    return QRect(Box().viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int TextBoxAccessible::offsetAtPoint(const QPoint& point) const
{
    return static_cast<int>(Box().CharacterOffset(Box().PositionAt(Box().viewport()->mapFromGlobal(point))));
}

void TextBoxAccessible::scrollToSubstring(int startIndex, int)
{
    Box().ScrollTo(Box().PositionOfCharacter(startIndex));
}

QString TextBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}

void TextBoxAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, QString()); }

void TextBoxAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void TextBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // InsertUtf8 replaces the selection, so the range must be selected first. Equal offsets make
    // it a plain insertion.
    Box().SetSelection(Box().PositionOfCharacter(startOffset), Box().PositionOfCharacter(endOffset));
    Box().InsertUtf8(text.toUtf8());
}

}  // namespace lexitally
