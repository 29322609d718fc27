#include "TextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <utility>

#include "Application.h"
#include "TextBoxAccessible.h"
#include "TextBoxBytes.h"
#include "TextFileLoader.h"

namespace lexitally {

namespace {

// The blank around the text, as Qt's text documents leave it.
constexpr int Margin = 4;

// Files named by a drop or paste that can be read here; a network address is
// not one of them.
QStringList LocalFiles(const QMimeData& source)
{
    QStringList files;
    for (const QUrl& url : source.urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

// A drag of addresses none of which is a local file: nothing to drop.
bool OnlyRemoteFiles(const QMimeData& source) { return source.hasUrls() && LocalFiles(source).isEmpty(); }

}  // namespace

TextBox::TextBox(QWidget* parent) : QAbstractScrollArea(parent), layouts_(doc_), loader_(new TextFileLoader(this))
{
    connect(loader_, &TextFileLoader::Loaded, this, [this](const QByteArray& utf8) {
        // No failure may leave a slot through Qt: a text too large for the
        // memory left is reported here.
        if (Application* application = Application::Instance())
            application->ReportFailuresOf([&] { InsertUtf8(utf8); });
        else
            InsertUtf8(utf8);
    });
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    layouts_.SetFont(font());
    ResetText(QByteArray());
    TextBoxAccessible::Install();
}

TextBox::~TextBox() = default;

InputText TextBox::Utf8Text() const { return {doc_.Bytes(), doc_.Revision()}; }

QString TextBox::PlainText() const { return doc_.Text(0, doc_.Size()); }

QString TextBox::Text(qsizetype from, qsizetype to) const { return doc_.Text(from, to); }

qsizetype TextBox::CharacterOffset(qsizetype position) const { return doc_.CharacterOffset(position); }

qsizetype TextBox::PositionOfCharacter(qsizetype offset) const { return doc_.PositionOfCharacter(offset); }

void TextBox::setPlainText(const QString& text)
{
    // A file still being read would land in the new text.
    loader_->Cancel();
    CommitComposition();
    ResetText(TextBoxBytes::FromUtf16(text));
}

void TextBox::appendPlainText(const QString& text)
{
    CommitComposition();
    QByteArray bytes = TextBoxBytes::FromUtf16(text);
    if (!doc_.IsEmpty())
        bytes.prepend("\r\n");
    Replace(doc_.Size(), 0, std::move(bytes), Step::Separate);
}

void TextBox::clear()
{
    loader_->Cancel();
    CommitComposition();
    ResetText(QByteArray());
}

void TextBox::InsertUtf8(QByteArrayView utf8)
{
    CommitComposition();
    InsertAtCaret(TextBoxBytes::FromUtf8(utf8.toByteArray()), Step::Separate);
}

void TextBox::ResetText(QByteArray bytes)
{
    DropComposition();
    topPiece_ = 0;
    topPieceRow_ = 0;
    Show(doc_.Reset(std::move(bytes), TextBoxAccessible::Listening()));
    MoveCaret(0, false);
}

void TextBox::InsertAtCaret(QByteArray bytes, Step step)
{
    const qsizetype from = std::min(caret_, anchor_);
    const qsizetype to = std::max(caret_, anchor_);
    if (bytes.isEmpty() && from == to)
        return;
    Replace(from, to - from, std::move(bytes), from == to ? step : Step::Separate);
}

void TextBox::Replace(qsizetype position, qsizetype length, QByteArray bytes, Step step)
{
    DropComposition();
    Show(doc_.Apply(position, length, std::move(bytes), step, TextBoxAccessible::Listening()));
}

void TextBox::Show(const TextDocument::Change& change)
{
    layouts_.Changed(change);
    // The top of the view stays on its piece.
    const std::size_t kept = change.firstPiece + change.removedPieces;
    if (topPiece_ >= kept)
        topPiece_ = topPiece_ + change.insertedPieces - change.removedPieces;
    else if (topPiece_ >= change.firstPiece + change.insertedPieces)
        topPiece_ = change.firstPiece + change.insertedPieces - 1;
    caret_ = anchor_ = change.position + change.inserted;
    preferredX_ = -1;
    SyncScrollBar();
    viewport()->update();
    if (TextBoxAccessible::Listening()) {
        QAccessibleTextUpdateEvent told(this, static_cast<int>(doc_.CharacterOffset(change.position)),
                                        change.removedText,
                                        doc_.Text(change.position, change.position + change.inserted));
        TextBoxAccessible::Tell(told);
    }
    EnsureCaretVisible();
    // The update event has told the reader that the caret is after the
    // inserted text.
    CaretMoved(false);
}

void TextBox::undo()
{
    CommitComposition();
    if (doc_.CanUndo()) {
        DropComposition();
        Show(doc_.Undo(TextBoxAccessible::Listening()));
    }
}

void TextBox::redo()
{
    CommitComposition();
    if (doc_.CanRedo()) {
        DropComposition();
        Show(doc_.Redo(TextBoxAccessible::Listening()));
    }
}

void TextBox::copy()
{
    if (caret_ == anchor_)
        return;
    QApplication::clipboard()->setText(Text(std::min(caret_, anchor_), std::max(caret_, anchor_)));
}

void TextBox::cut()
{
    CommitComposition();
    copy();
    deleteSelection();
}

void TextBox::deleteSelection()
{
    CommitComposition();
    if (caret_ != anchor_)
        InsertAtCaret(QByteArray(), Step::Separate);
}

void TextBox::paste()
{
    CommitComposition();
    if (const QMimeData* source = QApplication::clipboard()->mimeData())
        InsertFromMimeData(*source);
}

bool TextBox::CanPaste() const
{
    const QMimeData* source = QApplication::clipboard()->mimeData();
    return source != nullptr && (source->hasText() || source->hasUrls());
}

void TextBox::selectAll() { SetSelection(0, doc_.Size()); }

void TextBox::SetSelection(qsizetype anchor, qsizetype caret)
{
    CommitComposition();
    anchor_ = doc_.BoundaryAtOrBefore(anchor);
    MoveCaret(caret, true);
}

void TextBox::InsertFromMimeData(const QMimeData& source)
{
    if (source.hasUrls() && !source.hasFormat(QStringLiteral("text/plain"))) {
        // Files without a text of their own: their names, one a line, as an
        // editor pastes them.
        QStringList names;
        for (const QUrl& url : source.urls())
            names << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        InsertAtCaret(TextBoxBytes::FromUtf16(names.join(QLatin1Char('\n'))), Step::Separate);
        return;
    }
    // The text as the clipboard holds it, taken as UTF-8 where it is offered
    // so, without a detour through UTF-16.
    const QString utf8Format = QStringLiteral("text/plain;charset=utf-8");
    if (source.hasFormat(utf8Format)) {
        InsertAtCaret(TextBoxBytes::FromUtf8(source.data(utf8Format)), Step::Separate);
    } else if (source.hasText()) {
        // The clipboard's UTF-16 goes before the text is inserted.
        QByteArray bytes = TextBoxBytes::FromUtf16(source.text());
        InsertAtCaret(std::move(bytes), Step::Separate);
    }
}

// Pieces

int TextBox::TextWidth() const { return std::max(1, viewport()->width() - 2 * Margin); }

// Moving the caret

namespace {

// Qt 6.4's layout may offer a cursor position inside a surrogate pair: by
// UTF-16 unit in the visual order of a line with right-to-left text, and
// after a Devanagari or Thai letter. The caret cannot stand there, and a
// byte position rounds forward, so a step there goes one further.
template <typename Step>
int OutsidePair(const QTextLayout& layout, int offset, const Step& step)
{
    const QString& text = layout.text();
    for (int tries = 0; tries < 2 && offset > 0 && offset < text.size() && text.at(offset).isLowSurrogate() &&
                        text.at(offset - 1).isHighSurrogate();
         ++tries)
        offset = step(offset);
    return offset;
}

}  // namespace

qsizetype TextBox::NextPosition(qsizetype position, Move move) const
{
    if (position >= doc_.Size())
        return doc_.Size();
    const std::size_t piece = doc_.PieceOf(position);
    const qsizetype end = doc_.PieceEnd(piece);
    if (position >= end)
        return doc_.PieceStart(piece + 1);  // over the line break
    const QTextLayout& layout = layouts_.Layout(piece);
    const int offset = doc_.Utf16Offset(piece, position);
    const int next =
        layout.nextCursorPosition(offset, move == Move::Word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    return next == offset ? end : doc_.BytePosition(piece, next);
}

qsizetype TextBox::PreviousPosition(qsizetype position, Move move) const
{
    if (position <= 0)
        return 0;
    std::size_t piece = doc_.PieceOf(position);
    if (position == doc_.PieceStart(piece)) {
        if (doc_.At(position - 1) == '\n')
            return position - 2;  // over the line break
        --piece;                  // a long line goes on in the piece before
    }
    const QTextLayout& layout = layouts_.Layout(piece);
    const int offset = doc_.Utf16Offset(piece, position);
    const QTextLayout::CursorMode mode = move == Move::Word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    return doc_.BytePosition(piece, OutsidePair(layout, layout.previousCursorPosition(offset, mode),
                                                [&](int at) { return layout.previousCursorPosition(at, mode); }));
}

qsizetype TextBox::VisualStep(qsizetype position, bool right) const
{
    const std::size_t piece = doc_.PieceOf(position);
    const QTextLayout& layout = layouts_.Layout(piece);
    const int offset = doc_.Utf16Offset(piece, position);
    const auto step = [&](int at) { return right ? layout.rightCursorPosition(at) : layout.leftCursorPosition(at); };
    const int next = OutsidePair(layout, step(offset), step);
    if (next != offset)
        return doc_.BytePosition(piece, next);
    // At the edge of the piece: on to the next line or back to the one
    // before, in the direction the text runs.
    const bool forward = right != layout.text().isRightToLeft();
    return forward ? NextPosition(position, Move::Character) : PreviousPosition(position, Move::Character);
}

qsizetype TextBox::VerticalPosition(qsizetype position, int rows)
{
    std::size_t piece = doc_.PieceOf(position);
    const QTextLayout* layout = &layouts_.Layout(piece);
    const int offset = doc_.Utf16Offset(piece, position);
    const QTextLine current = layout->lineForTextPosition(offset);
    if (preferredX_ < 0)
        preferredX_ = current.cursorToX(offset);
    int row = current.lineNumber() + rows;
    while (row < 0 && piece > 0) {
        layout = &layouts_.Layout(--piece);
        row += layout->lineCount();
    }
    while (row >= layout->lineCount() && piece + 1 < doc_.PieceCount()) {
        row -= layout->lineCount();
        layout = &layouts_.Layout(++piece);
    }
    if (row < 0)
        return 0;
    if (row >= layout->lineCount())
        return doc_.Size();
    return doc_.BytePosition(piece, layout->lineAt(row).xToCursor(preferredX_));
}

qsizetype TextBox::RowEdge(qsizetype position, bool end) const
{
    const std::size_t piece = doc_.PieceOf(position);
    const QTextLayout& layout = layouts_.Layout(piece);
    const QTextLine line = layout.lineForTextPosition(doc_.Utf16Offset(piece, position));
    if (!end)
        return doc_.BytePosition(piece, line.textStart());
    int edge = line.textStart() + line.textLength();
    // A wrapped row ends before the space at which it wraps, so that the
    // caret stays on it.
    if (line.lineNumber() + 1 < layout.lineCount() && edge > line.textStart() && layout.text().at(edge - 1).isSpace())
        --edge;
    return doc_.BytePosition(piece, edge);
}

std::int64_t TextBox::TopRow() const { return layouts_.Rows().RowsBefore(topPiece_) + topPieceRow_; }

int TextBox::VisibleRows() const { return std::max(1, (viewport()->height() - 2 * Margin) / layouts_.RowHeight()); }

void TextBox::SetTop(std::int64_t row)
{
    const std::int64_t last = std::max<std::int64_t>(0, layouts_.Rows().TotalRows() - VisibleRows());
    std::int64_t before = 0;
    topPiece_ = layouts_.Rows().PieceAtRow(std::clamp<std::int64_t>(row, 0, last), before);
    topPieceRow_ = static_cast<int>(std::clamp<std::int64_t>(row, 0, last) - before);
    SyncScrollBar();
    viewport()->update();
}

void TextBox::ClampTop()
{
    const std::int64_t last = std::max<std::int64_t>(0, layouts_.Rows().TotalRows() - VisibleRows());
    if (topPiece_ >= layouts_.Rows().Size())
        topPiece_ = layouts_.Rows().Size() - 1;
    if (topPieceRow_ >= layouts_.Rows().Rows(topPiece_))
        topPieceRow_ = layouts_.Rows().Rows(topPiece_) - 1;
    if (TopRow() > last) {
        std::int64_t before = 0;
        topPiece_ = layouts_.Rows().PieceAtRow(last, before);
        topPieceRow_ = static_cast<int>(last - before);
    }
}

void TextBox::SyncScrollBar()
{
    ClampTop();
    // Scroll bar values are ints: a text of more rows than that scrolls in
    // steps of several rows.
    const std::int64_t visible = VisibleRows();
    const std::int64_t last = std::max<std::int64_t>(0, layouts_.Rows().TotalRows() - visible);
    syncingScrollBar_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(std::min<std::int64_t>(last, std::numeric_limits<int>::max())));
    bar->setPageStep(static_cast<int>(visible));
    bar->setValue(static_cast<int>(std::min<std::int64_t>(TopRow(), std::numeric_limits<int>::max())));
    syncingScrollBar_ = false;
}

void TextBox::scrollContentsBy(int, int)
{
    if (syncingScrollBar_)
        return;
    std::int64_t before = 0;
    const std::int64_t row = verticalScrollBar()->value();
    topPiece_ = layouts_.Rows().PieceAtRow(row, before);
    topPieceRow_ = static_cast<int>(row - before);
    viewport()->update();
    updateMicroFocus();
}

void TextBox::EnsureCaretVisible() { ScrollTo(caret_); }

void TextBox::ScrollTo(qsizetype position)
{
    const std::size_t piece = doc_.PieceOf(position);
    const int line = layouts_.Layout(piece).lineForTextPosition(doc_.Utf16Offset(piece, position)).lineNumber();
    const std::int64_t top = TopRow();
    const int visible = VisibleRows();
    std::int64_t row = layouts_.Rows().RowsBefore(piece) + line;
    if (row < top) {
        SetTop(row);
    } else if (row >= top + visible) {
        // Shown at the bottom: the pieces above it on the screen are
        // measured first, so that it lands there and not by an estimate.
        int above = line;
        for (std::size_t i = piece; i > 0 && above < visible;)
            above += layouts_.Layout(--i).lineCount();
        row = layouts_.Rows().RowsBefore(piece) + line;
        SetTop(row - visible + 1);
    } else {
        SyncScrollBar();
    }
}

QRect TextBox::PositionRect(qsizetype position) const
{
    const std::size_t piece = doc_.PieceOf(position);
    const QTextLayout& layout = layouts_.Layout(piece);
    const int offset = doc_.Utf16Offset(piece, position) + (position == caret_ ? preeditCursor_ : 0);
    const QTextLine line = layout.lineForTextPosition(offset);
    const std::int64_t row = layouts_.Rows().RowsBefore(piece) + line.lineNumber() - TopRow();
    return QRect(Margin + qRound(line.cursorToX(offset)), Margin + static_cast<int>(row) * layouts_.RowHeight(), 1,
                 layouts_.RowHeight());
}

QRect TextBox::CaretRect() const { return PositionRect(caret_); }

qsizetype TextBox::PositionAt(QPoint point) const
{
    // Counted in rows from the top of the view, which stays on its piece
    // while the pieces around it are measured: the same point gives the same
    // place, whatever was estimated before. The blank above the first row
    // belongs to it; above the view is the row before.
    int row = topPieceRow_ + (point.y() < 0 ? -1 : std::max(0, point.y() - Margin) / layouts_.RowHeight());
    std::size_t piece = topPiece_;
    while (row < 0) {
        if (piece == 0)
            return 0;
        row += layouts_.Layout(--piece).lineCount();
    }
    for (;; ++piece) {
        const QTextLayout& layout = layouts_.Layout(piece);
        if (row < layout.lineCount())
            return doc_.BytePosition(piece, layout.lineAt(row).xToCursor(point.x() - Margin));
        if (piece + 1 >= doc_.PieceCount())
            return doc_.Size();
        row -= layout.lineCount();
    }
}

void TextBox::MoveCaret(qsizetype position, bool select)
{
    position = doc_.BoundaryAtOrBefore(position);
    if (position != caret_)
        DropComposition();
    caret_ = position;
    if (!select)
        anchor_ = caret_;
    EnsureCaretVisible();
    RestartBlinking();
    viewport()->update();
    CaretMoved(true);
}

void TextBox::CaretMoved(bool tellReader)
{
    // The input method's candidate window follows the caret.
    updateMicroFocus();
    const qsizetype from = std::min(caret_, anchor_);
    const qsizetype to = std::max(caret_, anchor_);
    // A caret moving with nothing selected changes no selection.
    const bool selectionChanged = (from != to || toldSelection_.first != toldSelection_.second) &&
                                  (from != toldSelection_.first || to != toldSelection_.second);
    toldSelection_ = {from, to};
    if (!TextBoxAccessible::Listening())
        return;
    if (tellReader) {
        QAccessibleTextCursorEvent moved(this, static_cast<int>(doc_.CharacterOffset(caret_)));
        TextBoxAccessible::Tell(moved);
    }
    if (selectionChanged) {
        QAccessibleTextSelectionEvent selected(this, static_cast<int>(doc_.CharacterOffset(from)),
                                               static_cast<int>(doc_.CharacterOffset(to)));
        TextBoxAccessible::Tell(selected);
    }
}

void TextBox::RestartBlinking()
{
    caretShown_ = hasFocus();
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void TextBox::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
        return;
    }
    if (event->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caretShown_ = !caretShown_;
    viewport()->update(CaretRect().adjusted(-1, 0, 1, 0));
}

// Drawing

void TextBox::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const int rowHeight = layouts_.RowHeight();
    const qsizetype from = std::min(caret_, anchor_);
    const qsizetype to = std::max(caret_, anchor_);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const std::size_t caretPiece = doc_.PieceOf(caret_);

    // No layout is held here: those used least lately may go.
    layouts_.Trim();
    layouts_.Layout(topPiece_);  // measured before its rows place the others
    ClampTop();
    int y = Margin - topPieceRow_ * rowHeight;
    for (std::size_t piece = topPiece_; piece < doc_.PieceCount() && y < viewport()->height(); ++piece) {
        const QTextLayout& layout = layouts_.Layout(piece);
        const QPointF origin(Margin, y);
        const qsizetype start = doc_.PieceStart(piece);
        const qsizetype end = doc_.PieceEnd(piece);
        QList<QTextLayout::FormatRange> selections;
        if (from < to && from <= end && to > start) {
            const int first = doc_.Utf16Offset(piece, std::max(from, start));
            const int last = doc_.Utf16Offset(piece, std::min(to, end));
            selections.append({first, last - first, selected});
        }
        layout.draw(&painter, origin, selections);
        if (piece == caretPiece && caretShown_ && hasFocus())
            layout.drawCursor(&painter, origin, doc_.Utf16Offset(piece, caret_) + preeditCursor_, 1);
        y += layouts_.Rows().Rows(piece) * rowHeight;
    }
    SyncScrollBar();  // heights measured while drawing
}

void TextBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The viewport has its new size already; the cache compares it with the
    // width its layouts and estimates were made for.
    layouts_.SetWidth(TextWidth());
    SyncScrollBar();
    viewport()->update();
}

void TextBox::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        layouts_.SetFont(font());
        SyncScrollBar();
        viewport()->update();
    }
}

// Keyboard and mouse

namespace {

// Keyboard text to insert: none with a control character, as Qt's text boxes.
bool IsTypedText(const QString& text)
{
    return !text.isEmpty() &&
           std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

}  // namespace

bool TextBox::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the box, not to a shortcut of the window.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool command = key->modifiers() & Qt::ControlModifier && !(key->modifiers() & Qt::AltModifier);
        if ((!command && IsTypedText(key->text())) || key == QKeySequence::Copy || key == QKeySequence::Paste ||
            key == QKeySequence::Cut || key == QKeySequence::Undo || key == QKeySequence::Redo ||
            key == QKeySequence::SelectAll || key == QKeySequence::Delete || key == QKeySequence::Backspace) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    CommitComposition();
    // The order counts where a platform binds one key to several actions.
    if (RunCommandKey(*event) || EditByKey(*event) || MoveByKey(*event) || TypeKey(*event))
        event->accept();
    else
        event->ignore();
}

bool TextBox::RunCommandKey(const QKeyEvent& event)
{
    static constexpr std::pair<QKeySequence::StandardKey, void (TextBox::*)()> Commands[] = {
        {QKeySequence::Undo, &TextBox::undo},   {QKeySequence::Redo, &TextBox::redo},
        {QKeySequence::Cut, &TextBox::cut},     {QKeySequence::Copy, &TextBox::copy},
        {QKeySequence::Paste, &TextBox::paste}, {QKeySequence::SelectAll, &TextBox::selectAll},
    };
    for (const auto& [key, command] : Commands) {
        if (event.matches(key)) {
            (this->*command)();
            return true;
        }
    }
    return false;
}

void TextBox::DeleteTo(qsizetype position)
{
    if (caret_ == anchor_)
        anchor_ = position;
    InsertAtCaret(QByteArray(), Step::Separate);
}

qsizetype TextBox::BackspacePosition() const
{
    // One character back: a combining mark goes alone, a line break whole.
    qsizetype back = caret_;
    if (back > 0 && doc_.At(back - 1) == '\n')
        back -= 2;
    else
        while (back > 0 && TextBoxBytes::IsContinuation(doc_.At(--back))) {}
    return back;
}

bool TextBox::EditByKey(const QKeyEvent& event)
{
    const qsizetype from = std::min(caret_, anchor_);
    const qsizetype to = std::max(caret_, anchor_);
    if (event.matches(QKeySequence::DeleteStartOfWord))
        DeleteTo(from == to ? PreviousPosition(caret_, Move::Word) : from);
    else if (event.matches(QKeySequence::DeleteEndOfWord))
        DeleteTo(from == to ? NextPosition(caret_, Move::Word) : to);
    else if (event.matches(QKeySequence::Delete))
        DeleteTo(NextPosition(caret_, Move::Character));
    else if (event.matches(QKeySequence::Backspace) ||
             (event.key() == Qt::Key_Backspace && !(event.modifiers() & ~Qt::ShiftModifier)))
        DeleteTo(BackspacePosition());
    else if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        InsertAtCaret(QByteArrayLiteral("\r\n"), Step::Separate);
    else
        return false;
    return true;
}

bool TextBox::TypeKey(const QKeyEvent& event)
{
    const bool command = event.modifiers() & Qt::ControlModifier && !(event.modifiers() & Qt::AltModifier);
    if (command || !IsTypedText(event.text()))
        return false;
    InsertAtCaret(TextBoxBytes::FromUtf16(event.text()), Step::Typing);
    return true;
}

bool TextBox::MoveByKey(const QKeyEvent& event)
{
    // A key that moves the caret, and its twin that extends the selection.
    struct Motion {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        qsizetype (*target)(const TextBox& box);
    };
    static constexpr Motion WordMotions[] = {
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord,
         [](const TextBox& box) { return box.NextPosition(box.caret_, Move::Word); }},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
         [](const TextBox& box) { return box.PreviousPosition(box.caret_, Move::Word); }},
    };
    static constexpr Motion EdgeMotions[] = {
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine,
         [](const TextBox& box) { return box.RowEdge(box.caret_, false); }},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine,
         [](const TextBox& box) { return box.RowEdge(box.caret_, true); }},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
         [](const TextBox&) { return qsizetype(0); }},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument,
         [](const TextBox& box) { return box.doc_.Size(); }},
    };
    const auto moveBy = [&](const auto& motions) {
        for (const Motion& motion : motions) {
            const bool select = event.matches(motion.select);
            if (select || event.matches(motion.move)) {
                MoveCaret(motion.target(*this), select);
                return true;
            }
        }
        return false;
    };
    return MoveCharacterByKey(event) || moveBy(WordMotions) || MoveVerticallyByKey(event) || moveBy(EdgeMotions);
}

bool TextBox::MoveCharacterByKey(const QKeyEvent& event)
{
    const qsizetype from = std::min(caret_, anchor_);
    const qsizetype to = std::max(caret_, anchor_);
    const bool next = event.matches(QKeySequence::MoveToNextChar);
    if (next || event.matches(QKeySequence::MoveToPreviousChar)) {
        // Without Shift a selection collapses to its side first.
        MoveCaret(from != to ? (next ? to : from) : VisualStep(caret_, next), false);
        return true;
    }
    const bool selectNext = event.matches(QKeySequence::SelectNextChar);
    if (selectNext || event.matches(QKeySequence::SelectPreviousChar)) {
        MoveCaret(VisualStep(caret_, selectNext), true);
        return true;
    }
    return false;
}

bool TextBox::MoveVerticallyByKey(const QKeyEvent& event)
{
    const int page = VisibleRows();
    const struct {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        int rows;
        bool scrolls;
    } motions[] = {
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, 1, false},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, -1, false},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, page, true},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, -page, true},
    };
    for (const auto& motion : motions) {
        const bool select = event.matches(motion.select);
        if (!select && !event.matches(motion.move))
            continue;
        // The column the caret keeps over short lines survives the move.
        const qreal preferredX = preferredX_;
        if (motion.scrolls)
            SetTop(TopRow() + motion.rows);
        preferredX_ = preferredX;
        const qsizetype position = VerticalPosition(caret_, motion.rows);
        const qreal keep = preferredX_;
        MoveCaret(position, select);
        preferredX_ = keep;
        return true;
    }
    return false;
}

void TextBox::mousePressEvent(QMouseEvent* event)
{
    CommitComposition();
    const qsizetype position = PositionAt(event->position().toPoint());
    pressPosition_ = position;
    pressPoint_ = event->position().toPoint();
    if (event->button() == Qt::LeftButton && tripleClick_.isActive() &&
        (event->position().toPoint() - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        // A third click selects the line with its line break, as in Qt's
        // text boxes.
        tripleClick_.stop();
        const qsizetype lineEnd = doc_.LineEnd(position);
        anchor_ = doc_.LineStart(position);
        MoveCaret(lineEnd < doc_.Size() ? lineEnd + 2 : lineEnd, true);
        return;
    }
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier) && caret_ != anchor_ &&
        position >= std::min(caret_, anchor_) && position <= std::max(caret_, anchor_)) {
        // Pressed on the selection: a drag of it, or a click placing the
        // caret once the button is released without one.
        dragStart_ = event->position().toPoint();
        mightDrag_ = true;
        return;
    }
    if (event->button() == Qt::LeftButton) {
        selectingWithMouse_ = true;
        preferredX_ = -1;
        MoveCaret(position, event->modifiers() & Qt::ShiftModifier);
    } else if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        // X11's middle-click paste of the selection.
        MoveCaret(position, false);
        InsertAtCaret(TextBoxBytes::FromUtf16(QApplication::clipboard()->text(QClipboard::Selection)), Step::Separate);
    }
}

void TextBox::mouseMoveEvent(QMouseEvent* event)
{
    if (mightDrag_ && event->buttons() & Qt::LeftButton &&
        (event->position().toPoint() - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
        mightDrag_ = false;
        // Moved or copied within the box by its drop; elsewhere the text is
        // given, never taken out of the box.
        auto* drag = new QDrag(this);
        drag->setMimeData(SelectionData());
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        return;
    }
    if (selectingWithMouse_ && event->buttons() & Qt::LeftButton)
        MoveCaret(PositionAt(event->position().toPoint()), true);
}

void TextBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (mightDrag_) {
        mightDrag_ = false;
        MoveCaret(PositionAt(event->position().toPoint()), false);
        return;
    }
    selectingWithMouse_ = false;
    if (caret_ != anchor_ && QApplication::clipboard()->supportsSelection()) {
        QApplication::clipboard()->setText(Text(std::min(caret_, anchor_), std::max(caret_, anchor_)),
                                           QClipboard::Selection);
    }
}

void TextBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    CommitComposition();
    // The word under the pointer, or the run of spaces or punctuation there,
    // where the first click was: it may have scrolled its row into view.
    const QPoint point = event->position().toPoint();
    const bool pressedThere =
        pressPoint_ && (point - *pressPoint_).manhattanLength() < QApplication::startDragDistance();
    const qsizetype position = pressedThere ? pressPosition_ : PositionAt(point);
    pressPoint_.reset();
    const std::size_t piece = doc_.PieceOf(position);
    const QString text = doc_.PieceText(piece);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(doc_.Utf16Offset(piece, position));
    qsizetype start = words.position();
    if (!words.isAtBoundary() || !(words.boundaryReasons() & QTextBoundaryFinder::StartOfItem) || start == text.size())
        start = std::max<qsizetype>(words.toPreviousBoundary(), 0);
    words.setPosition(start);
    qsizetype end = words.toNextBoundary();
    if (end < 0)
        end = text.size();
    anchor_ = doc_.BytePosition(piece, static_cast<int>(start));
    MoveCaret(doc_.BytePosition(piece, static_cast<int>(end)), true);
    tripleClick_.start(QApplication::doubleClickInterval(), this);
    tripleClickPoint_ = event->position().toPoint();
}

void TextBox::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlinking();
    viewport()->update();
}

void TextBox::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    RestartBlinking();
    viewport()->update();
}

void TextBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const bool selection = caret_ != anchor_;
    const struct {
        QString text;
        QKeySequence::StandardKey key;
        void (TextBox::*slot)();
        bool enabled;
    } items[] = {
        {tr("&Undo"), QKeySequence::Undo, &TextBox::undo, doc_.CanUndo()},
        {tr("&Redo"), QKeySequence::Redo, &TextBox::redo, doc_.CanRedo()},
        {tr("Cu&t"), QKeySequence::Cut, &TextBox::cut, selection},
        {tr("&Copy"), QKeySequence::Copy, &TextBox::copy, selection},
        {tr("&Paste"), QKeySequence::Paste, &TextBox::paste, CanPaste()},
        {tr("Delete"), QKeySequence::UnknownKey, &TextBox::deleteSelection, selection},
        {tr("Select All"), QKeySequence::SelectAll, &TextBox::selectAll, !doc_.IsEmpty()},
    };
    int index = 0;
    for (const auto& item : items) {
        if (index == 2 || index == 6)
            menu.addSeparator();
        QAction* action = menu.addAction(item.text, this, item.slot);
        action->setObjectName(QStringList{"undo", "redo", "cut", "copy", "paste", "delete", "selectAll"}[index++]);
        action->setShortcut(QKeySequence(item.key));
        action->setEnabled(item.enabled);
    }
    menu.exec(event->globalPos());
}

// Input methods: the composition is shown at the caret until committed.

void TextBox::CommitComposition()
{
    if (!layouts_.Composing())
        return;
    // Sends the composition back as a commit, where the input method can.
    QGuiApplication::inputMethod()->commit();
    DropComposition();
}

void TextBox::DropComposition()
{
    if (!layouts_.Composing() && preeditCursor_ == 0)
        return;
    layouts_.ClearComposition();
    preeditCursor_ = 0;
    viewport()->update();
}

void TextBox::inputMethodEvent(QInputMethodEvent* event)
{
    // The event replaces the composition: none is open while it edits.
    DropComposition();
    if (event->replacementLength() > 0) {
        const std::size_t piece = doc_.PieceOf(caret_);
        const int offset = doc_.Utf16Offset(piece, caret_) + event->replacementStart();
        anchor_ = doc_.BytePosition(piece, offset);
        caret_ = doc_.BytePosition(piece, offset + event->replacementLength());
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0)
        InsertAtCaret(TextBoxBytes::FromUtf16(event->commitString()), Step::Typing);
    const QString composition = event->preeditString();
    preeditCursor_ = static_cast<int>(composition.size());
    QList<QTextLayout::FormatRange> formats;
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preeditCursor_ = attribute.start;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            // How the input method marks the composition: underlined, the
            // part being converted highlighted.
            const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (format.isValid())
                formats.append({attribute.start, attribute.length, format});
        }
    }
    if (!composition.isEmpty())
        layouts_.SetComposition(caret_, composition, formats);
    else
        preeditCursor_ = 0;
    EnsureCaretVisible();
    viewport()->update();
    updateMicroFocus();
    event->accept();
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const std::size_t piece = doc_.PieceOf(caret_);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorRectangle:
        return CaretRect().translated(viewport()->pos());
    case Qt::ImCursorPosition:
        return doc_.Utf16Offset(piece, caret_);
    case Qt::ImAnchorPosition:
        return doc_.Utf16Offset(piece, std::clamp(anchor_, doc_.PieceStart(piece), doc_.PieceEnd(piece)));
    case Qt::ImSurroundingText:
        return doc_.PieceText(piece);
    case Qt::ImCurrentSelection:
        return Text(std::min(caret_, anchor_), std::max(caret_, anchor_));
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// Dropped files and text. The files are read by the loader, off the GUI thread.

// Marks the box's own drags: this process and this box.
static QByteArray OwnDragMark(const TextBox* box)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(box));
}

static const QString OwnDragFormat = QStringLiteral("application/x-lexitally-text-box-drag");

QMimeData* TextBox::SelectionData() const
{
    auto* selection = new QMimeData;
    selection->setText(Text(std::min(caret_, anchor_), std::max(caret_, anchor_)));
    selection->setData(OwnDragFormat, OwnDragMark(this));
    return selection;
}

bool TextBox::DropSelection(QPoint point, bool copy)
{
    const qsizetype from = std::min(caret_, anchor_);
    const qsizetype to = std::max(caret_, anchor_);
    const qsizetype at = PositionAt(point);
    if (from == to || (at > from && at < to) || (!copy && (at == from || at == to)))
        return false;
    const QByteArray moved = doc_.BytesBetween(from, to);
    if (copy)
        Replace(at, 0, moved, Step::Separate);
    else if (at > to)  // one replacement, so that one undo puts it back
        Replace(from, at - from, doc_.BytesBetween(to, at) + moved, Step::Separate);
    else
        Replace(at, to - at, moved + doc_.BytesBetween(at, from), Step::Separate);
    return true;
}

bool TextBox::AcceptsDrag(const QMimeData& data)
{
    // Text offered as UTF-8 alone is text too, as it is when pasted.
    return !OnlyRemoteFiles(data) &&
           (data.hasUrls() || data.hasText() || data.hasFormat(QStringLiteral("text/plain;charset=utf-8")));
}

void TextBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (!AcceptsDrag(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TextBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (!AcceptsDrag(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TextBox::dropEvent(QDropEvent* event)
{
    const QMimeData& source = *event->mimeData();
    if (!AcceptsDrag(source)) {
        event->ignore();
        return;
    }
    CommitComposition();
    if (source.data(OwnDragFormat) == OwnDragMark(this)) {
        // The box's own drag always offers both; Ctrl asks for a copy.
        const bool copy = event->modifiers() & Qt::ControlModifier;
        if (DropSelection(event->position().toPoint(), copy)) {
            event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    event->acceptProposedAction();
    MoveCaret(PositionAt(event->position().toPoint()), false);
    if (!source.hasUrls()) {
        InsertFromMimeData(source);
        return;
    }
    // Read on the loader's thread; the text comes to the caret through
    // InsertUtf8 once every file is read, and a failure inserts nothing.
    loader_->Load(LocalFiles(source));
}

}  // namespace lexitally
