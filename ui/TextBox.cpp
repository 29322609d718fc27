#include "TextBox.h"

#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QStringDecoder>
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

// The document keeps its lines as blocks, separated in its raw text by
// U+2029; a line break inside a block is U+2028. Both become CR LF, in place:
// their three UTF-8 bytes shrink to two.
void LineSeparatorsToCrLf(QByteArray& utf8)
{
    char* const begin = utf8.data();
    const char* const end = begin + utf8.size();
    char* out = static_cast<char*>(std::memchr(begin, '\xE2', static_cast<std::size_t>(utf8.size())));
    if (out == nullptr)
        return;
    const char* in = out;
    while (in < end) {
        if (in + 2 < end && in[0] == '\xE2' && in[1] == '\x80' && (in[2] == '\xA9' || in[2] == '\xA8')) {
            *out++ = '\r';
            *out++ = '\n';
            in += 3;
            continue;
        }
        const char* next = static_cast<const char*>(std::memchr(in + 1, '\xE2', static_cast<std::size_t>(end - in - 1)));
        if (next == nullptr)
            next = end;
        std::memmove(out, in, static_cast<std::size_t>(next - in));
        out += next - in;
        in = next;
    }
    utf8.truncate(out - begin);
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
        utf8_ = document()->toRawText().toUtf8();
        LineSeparatorsToCrLf(utf8_);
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
            throw EInOutError(2, "File not found");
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
