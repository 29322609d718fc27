#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "EditHistory.h"
#include "HeightMap.h"
#include "RankingHooks.h"

class QMimeData;
class QTextLayout;
class TextBoxTest;

namespace lexitally {

class TextFileLoader;

// The text box the words are ranked from. It holds its text as the ranking
// reads it, UTF-8 with CR LF between lines, and hands it over without a copy.
// Its cost follows what is on the screen, not the size of the text: the text
// is cut into pieces (a line, or a part of a long line cut at a space, or
// anywhere when there is none), only the pieces on the screen are laid out,
// by QTextLayout, and a height map of measured and estimated rows places the
// scroll bar. U+2028 and U+2029 are characters of a line, as for the ranking.
// Takes local text files dropped on it from a file manager as their text,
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
    // The text with LF between lines, as the clipboard gets it.
    QString PlainText() const;
    // Inserts UTF-8 text at the caret in place of the selection, as one step
    // to undo. Its line breaks (LF, CR, CR LF) become CR LF; bytes that are
    // not UTF-8 become U+FFFD.
    void InsertUtf8(QByteArrayView utf8);

    // The caret and the other end of the selection, as byte offsets.
    qsizetype CaretPosition() const { return caret_; }
    qsizetype SelectionAnchor() const { return anchor_; }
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
    std::int64_t RowCount() const { return rows_.TotalRows(); }
    std::int64_t LaidOutCharacters() const { return laidOut_; }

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
    // A byte position and its offset as a screen reader counts characters.
    struct CharacterMark {
        qsizetype position = 0;
        qsizetype offset = 0;
    };
    enum class Step { Separate, Typing, Forget };
    enum class Move { Character, Word };

    // Replaces [position, position + length) by `bytes` (already CR LF and
    // valid UTF-8): the one way the text changes.
    void Replace(qsizetype position, qsizetype length, QByteArray bytes, Step step);
    void InsertAtCaret(QByteArray bytes, Step step);
    void ResetText(QByteArray bytes);
    void InsertFromMimeData(const QMimeData& source);
    void ApplyEdit(EditHistory::Edit& edit);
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

    // Characters as a screen reader counts them in [from, to).
    qsizetype Characters(qsizetype from, qsizetype to) const;
    // Before a change of [position, position + length): the characters it
    // removes, where the count is kept. After it: the kept count and offset
    // brought up to date.
    qsizetype CountedCharacters(qsizetype position, qsizetype length) const;
    void CountChange(qsizetype position, qsizetype removedCharacters, qsizetype inserted);

    // Pieces: their byte ranges, their layouts and their rows.
    void CutPieces(std::size_t first, std::size_t count, qsizetype from, qsizetype syncFrom, qsizetype shift);
    qsizetype NextPieceStart(qsizetype start) const;
    std::size_t PieceOf(qsizetype position) const;
    qsizetype PieceEnd(std::size_t piece) const;
    QString PieceText(std::size_t piece) const;
    QTextLayout& LayoutOf(std::size_t piece) const;
    std::vector<int> Estimates(std::size_t first, std::size_t count) const;
    void Relayout();

    // Positions within a piece: bytes against UTF-16 units of its layout.
    int Utf16Offset(std::size_t piece, qsizetype position) const;
    qsizetype BytePosition(std::size_t piece, int offset) const;
    qsizetype NextPosition(qsizetype position, Move move) const;
    qsizetype PreviousPosition(qsizetype position, Move move) const;
    qsizetype VerticalPosition(qsizetype position, int rows);
    qsizetype VisualStep(qsizetype position, bool right) const;
    qsizetype RowEdge(qsizetype position, bool end) const;
    QRect CaretRect() const;

    // Scrolling: the top of the view is a row within a piece, so that heights
    // measured above it do not move what is shown.
    int RowHeight() const;
    int TextWidth() const;
    int VisibleRows() const;
    void SetTop(std::int64_t row);
    std::int64_t TopRow() const;
    void SyncScrollBar();
    void EnsureCaretVisible();
    void MoveCaret(qsizetype position, bool select);
    void RestartBlinking();
    void ContentChanged();

    QByteArray text_;
    std::vector<qsizetype> pieceStarts_;
    mutable HeightMap rows_;
    mutable std::unordered_map<qsizetype, std::unique_ptr<QTextLayout>> layouts_;
    mutable std::int64_t laidOut_ = 0;
    std::size_t topPiece_ = 0;
    int topPieceRow_ = 0;
    bool syncingScrollBar_ = false;

    qsizetype caret_ = 0;
    qsizetype anchor_ = 0;
    qreal preferredX_ = -1;
    bool caretShown_ = false;
    QBasicTimer blink_;
    QString preedit_;
    int preeditCursor_ = 0;
    bool selectingWithMouse_ = false;
    // Pressed on the selection, where a move of the mouse starts a drag.
    bool mightDrag_ = false;
    QPoint dragStart_;
    // Running for a double-click's time after a double click, where a third
    // click selects the line.
    QBasicTimer tripleClick_;
    QPoint tripleClickPoint_;

    // The last offset a screen reader looked up, and the text's characters
    // (-1 while not counted): lookups do not walk the whole text each time.
    mutable CharacterMark mark_;
    mutable qsizetype characters_ = 0;

    EditHistory history_;

    TextFileLoader* loader_;
    std::uint64_t revision_ = 1;
};

}  // namespace lexitally
