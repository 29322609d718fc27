#include "TextBox.h"

#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTextDocument>
#include <QUrl>

#include "TextFileLoader.h"

namespace lexitally {

namespace {

// UTF-16 to UTF-8, appended to `out`, by Qt's converter. A lone surrogate
// becomes U+FFFD. The document's line separators, U+2029 between blocks and
// U+2028 inside one, become CR LF.
void AppendUtf8(QStringView text, QByteArray& out)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype start = out.size();
    out.resize(start + encoder.requiredSpace(text.size()));  // CR LF is shorter than a separator
    char* o = out.data() + start;
    const auto appendLines = [&](QStringView block) {
        for (;;) {
            const qsizetype end = block.indexOf(QChar::LineSeparator);
            o = encoder.appendToBuffer(o, end < 0 ? block : block.first(end));
            if (end < 0)
                return;
            *o++ = '\r';
            *o++ = '\n';
            block = block.sliced(end + 1);
        }
    };
    for (;;) {
        const qsizetype end = text.indexOf(QChar::ParagraphSeparator);
        appendLines(end < 0 ? text : text.first(end));
        if (end < 0)
            break;
        *o++ = '\r';
        *o++ = '\n';
        text = text.sliced(end + 1);
    }
    out.truncate(o - out.data());
}

}  // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent), loader_(new TextFileLoader(this))
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { ++revision_; });
    connect(loader_, &TextFileLoader::Loaded, this, [this](const QByteArray& utf8) { InsertUtf8(utf8); });
}

InputText TextBox::Utf8Text()
{
    if (convertedRevision_ != revision_) {
        // The raw text keeps no-break spaces, which the plain text would turn
        // into spaces; its lines are separated by U+2029.
        utf8_.resize(0);  // keeps the buffer for the next conversion
        AppendUtf8(document()->toRawText(), utf8_);
        convertedRevision_ = revision_;
    }
    return {std::string_view(utf8_.constData(), static_cast<std::size_t>(utf8_.size())), revision_};
}

void TextBox::InsertUtf8(QByteArrayView utf8)
{
    textCursor().insertText(QString::fromUtf8(utf8));
    ensureCursorVisible();
}

namespace {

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

bool TextBox::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasUrls() || QPlainTextEdit::canInsertFromMimeData(source);
}

void TextBox::insertFromMimeData(const QMimeData* source)
{
    if (!dropping_ || !source->hasUrls()) {
        if (source->hasUrls() && !source->hasFormat(QStringLiteral("text/plain"))) {
            // Files without a text of their own: their names, one a line, as
            // an editor pastes them.
            QStringList names;
            for (const QUrl& url : source->urls())
                names << (url.isLocalFile() ? url.toLocalFile() : url.toString());
            textCursor().insertText(names.join(QLatin1Char('\n')));
            ensureCursorVisible();
            return;
        }
        // The text as the clipboard holds it.
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Every file is read before any is inserted: a failure inserts nothing.
    loader_->Load(LocalFiles(*source));
}

void TextBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (OnlyRemoteFiles(*event->mimeData())) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void TextBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (OnlyRemoteFiles(*event->mimeData())) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void TextBox::dropEvent(QDropEvent* event)
{
    if (OnlyRemoteFiles(*event->mimeData())) {
        event->ignore();
        return;
    }
    dropping_ = true;
    const auto reset = qScopeGuard([this] { dropping_ = false; });
    QPlainTextEdit::dropEvent(event);
}

}  // namespace lexitally
