#pragma once

#include <QAccessibleWidget>

#include <functional>

namespace lexitally {

class TextBox;

// The text box as a screen reader sees it: an editable text whose
// characters are the box's, one character for each line break.
class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(TextBox* box);

    // Makes Qt's accessibility use this class for every text box.
    static void Install();

    // What a text box tells screen readers goes through here: to Qt's
    // accessibility, and to the one watcher a test may set. Listening() says
    // whether anyone hears, for events that are costly to make.
    using Watcher = std::function<void(const QAccessibleEvent& event)>;
    static void Tell(QAccessibleEvent& event);
    static bool Listening();
    static void Watch(Watcher watcher);

    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    // The item (grapheme, word, sentence, line) at, before and after an
    // offset, found in the line of the text that holds it, never the whole
    // text. -1 is the end of the text, -2 the caret.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    // A line of the text with its line break, and the offset it starts at.
    struct Line {
        int offset = 0;
        QString text;
    };

    TextBox& Box() const;
    // An offset as asked, -1 and -2 resolved; -1 when out of the text.
    int AskedOffset(int offset, int count) const;
    // The line holding `offset` (0 to characterCount()), its line break
    // included; the end of the text is in the last line.
    Line LineAt(int offset) const;
    // The grapheme, word or sentence holding `offset` (0 to count - 1),
    // within its line.
    QString ItemAt(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const;
    // The item holding `offset` (0 to count, the text's characters), as
    // textAtOffset gives it.
    QString TextAt(int offset, int count, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                   int* endOffset) const;
};

}  // namespace lexitally
