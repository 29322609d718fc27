#include "TextBox.h"

#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextDocument>
#include <QUrl>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "Exception.h"
#include "FileFailure.h"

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

std::string Local(const QString& path) { return path.toStdString(); }

}  // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { ++revision_; });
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

QString TextBox::ReadTextFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            throw FileError(FileErrorCode::FileNotFound, "File not found");
        RaiseFileFailure(errno);
    }
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            RaiseFileFailure(error);
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (bytes.isEmpty() || bytes.contains('\0') || decoder.hasError())
        throw Exception("\"" + Local(QFileInfo(path).fileName()) + "\" holds no text");
    return text;
}

bool TextBox::canInsertFromMimeData(const QMimeData* source) const
{
    if (source->hasUrls()) {
        const QList<QUrl> urls = source->urls();
        return std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
    }
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void TextBox::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasUrls()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Every file is read before any is inserted: a failure inserts nothing.
    QString text;
    for (const QUrl& url : source->urls())
        text += ReadTextFile(url.toLocalFile());
    textCursor().insertText(text);
    ensureCursorVisible();
}

}  // namespace lexitally
