#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QByteArrayView>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <optional>

#include "LayoutCache.h"
#include "RankingHooks.h"
#include "TextDocument.h"

class QMimeData;
class TextBoxTest;

namespace lexitally {

class TextFileLoader;

// The text box the words are ranked from: the view of a TextDocument, which
// holds the text as the ranking reads it, UTF-8 with CR LF between lines, and
// hands it over without a copy, laid out by a LayoutCache, so that its cost
// follows what is on the screen, not the size of the text. The view paints,
// scrolls, and takes keys, the mouse, drag and drop and input methods; it is
// the one place that tells the screen reader and the input method of a
// change. Takes local text files dropped on it from a file manager as their text,
// read by a TextFileLoader while the window goes on.
// Pasting never reads a file: a list of files on the clipboard is pasted as
// their names, as any editor does; a dropped address that is not a local file
// is refused.
class TextBox : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr);
    ~TextBox() override;

    // The whole text, lines separated by CR LF, no line break after the last
    // line; the revision changes whenever the text does. The view is the
    // box's own text, valid until the text changes.
    InputText Utf8Text() const;
    // The text, its pieces and its history, for those who read it.
    const TextDocument& Document() const { return doc_; }
    // The text with LF between lines, as the clipboard gets it.
    QString PlainText() const;
    // Inserts UTF-8 text at the caret in place of the selection, as one step
    // to undo. Its line breaks (LF, CR, CR LF) become CR LF; bytes that are
    // not UTF-8 become U+FFFD.
    void InsertUtf8(QByteArrayView utf8);

    // The caret and the other end of the selection, as byte offsets.
    qsizetype CaretPosition() const { return caret_; }
    qsizetype SelectionAnchor() const { return anchor_; }
    // A byte offset inside a character or a line break stands for the place
    // before it.
    void SetSelection(qsizetype anchor, qsizetype caret);
    bool CanPaste() const;
    // The text between two byte offsets, with LF between lines.
    QString Text(qsizetype from, qsizetype to) const;
    // Offsets as a screen reader counts characters: UTF-16 units, a line
    // break one character.
    qsizetype CharacterOffset(qsizetype position) const;
    qsizetype PositionOfCharacter(qsizetype offset) const;
    // Where a position is shown in the viewport, the position shown at a
    // point of it, and scrolling a position into view.
    QRect PositionRect(qsizetype position) const;
    qsizetype PositionAt(QPoint point) const;
    void ScrollTo(qsizetype position);
    // The screen rows the text takes, and how many of them were laid out.
    std::int64_t RowCount() const { return layouts_.Rows().TotalRows(); }
    std::int64_t LaidOutCharacters() const { return layouts_.LaidOutCharacters(); }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    // The text replaced; the history of edits goes, as in Qt's text boxes.
    void setPlainText(const QString& text);
    // A new line at the end holding `text`.
    void appendPlainText(const QString& text);
    void clear();
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void deleteSelection();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The selected text as a drag of it carries it, marked as this box's.
    QMimeData* SelectionData() const;
    // Its test drops the box's own drag on it and takes the drag's data from
    // here: headless, Qt ends a drag at once, with nothing dropped.
    friend class ::TextBoxTest;

private:
    using Step = TextDocument::Step;
    enum class Move { Character, Word };

    // Replaces [position, position + length) by `bytes` (already CR LF and
    // valid UTF-8) through the document, typing, pasting, dropping and
    // cutting alike; undo and redo go to the document as well, and every
    // change reaches Show.
    void Replace(qsizetype position, qsizetype length, QByteArray bytes, Step step);
    void InsertAtCaret(QByteArray bytes, Step step);
    void ResetText(QByteArray bytes);
    // The one place that follows a change of the document: the layouts, the
    // view, the caret, and what the screen reader and the input method are
    // told.
    void Show(const TextDocument::Change& change);
    void InsertFromMimeData(const QMimeData& source);
    static bool AcceptsDrag(const QMimeData& data);
    // Moves (or copies) the selection to the position at `point` as one step
    // to undo; false when dropped onto itself.
    bool DropSelection(QPoint point, bool copy);

    // Keys by role, each true when it took the key.
    bool RunCommandKey(const QKeyEvent& event);
    bool EditByKey(const QKeyEvent& event);
    bool MoveByKey(const QKeyEvent& event);
    bool MoveCharacterByKey(const QKeyEvent& event);
    bool MoveVerticallyByKey(const QKeyEvent& event);
    bool TypeKey(const QKeyEvent& event);
    void DeleteTo(qsizetype position);
    qsizetype BackspacePosition() const;

    qsizetype NextPosition(qsizetype position, Move move) const;
    qsizetype PreviousPosition(qsizetype position, Move move) const;
    qsizetype VerticalPosition(qsizetype position, int rows);
    qsizetype VisualStep(qsizetype position, bool right) const;
    qsizetype RowEdge(qsizetype position, bool end) const;
    QRect CaretRect() const;

    // Scrolling: the top of the view is a row within a piece, so that heights
    // measured above it do not move what is shown.
    int TextWidth() const;
    int VisibleRows() const;
    void SetTop(std::int64_t row);
    std::int64_t TopRow() const;
    // The top kept within the text and its piece, as heights are measured.
    void ClampTop();
    void SyncScrollBar();
    void EnsureCaretVisible();
    void MoveCaret(qsizetype position, bool select);
    // Tells the input method and the screen reader where the caret and the
    // selection are now; the reader's cursor event only when asked.
    void CaretMoved(bool tellReader);
    void RestartBlinking();
    // A composition is shown at the caret only while the caret stays there
    // and the text changes by the input method alone: an action of the user
    // or a caller asks the input method to commit it first, and what is still
    // open when the caret moves or the text changes otherwise is dropped.
    void CommitComposition();
    void DropComposition();

    TextDocument doc_;
    // Laid out on first use, by queries too: what that changes is the
    // cache's, never what the view shows.
    mutable LayoutCache layouts_;
    std::size_t topPiece_ = 0;
    int topPieceRow_ = 0;
    bool syncingScrollBar_ = false;

    qsizetype caret_ = 0;
    qsizetype anchor_ = 0;
    qreal preferredX_ = -1;
    bool caretShown_ = false;
    QBasicTimer blink_;
    // The caret within the composition, which the layouts show at the caret.
    int preeditCursor_ = 0;
    bool selectingWithMouse_ = false;
    // Where the last press of a button landed, before it scrolled.
    std::optional<QPoint> pressPoint_;
    qsizetype pressPosition_ = 0;
    // Pressed on the selection, where a move of the mouse starts a drag.
    bool mightDrag_ = false;
    QPoint dragStart_;
    // Running for a double-click's time after a double click, where a third
    // click selects the line.
    QBasicTimer tripleClick_;
    QPoint tripleClickPoint_;

    // The selection the reader was last told of, as byte offsets.
    std::pair<qsizetype, qsizetype> toldSelection_;

    TextFileLoader* loader_;
};

}  // namespace lexitally
