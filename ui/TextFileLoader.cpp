#include "TextFileLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QShortcut>
#include <QWidget>

#include <cerrno>
#include <exception>
#include <limits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EncodingDetection.h"
#include "Exception.h"
#include "FileFailure.h"
#include "TextDecoding.h"

namespace lexitally {
namespace {

constexpr std::size_t BlockSize = 256 * 1024;
// When the detector cannot tell: the code page most legacy texts are in.
constexpr char FallbackEncoding[] = "windows-1252";
// The most text a load may give: a quarter of the memory free when it starts.
// Inserting it takes a little over three times the text: the loaded text,
// whose buffer grows by doubling while it is read, the copy InsertUtf8 makes,
// and that copy with its line breaks as CR LF (a 200 MB text took 630 MB
// above the program's own). A quarter keeps that within what is free, with
// some left for the ranking and the other programs, where a larger share
// would leave the kernel to end one of them.
constexpr std::uint64_t MemoryShare = 4;
// Between two files, whatever the first ends with: lexitally-rank joins the
// files it is given so (cli/JoinedInput), and the box and the command line
// are to rank the same words of the same files.
constexpr char FileSeparator[] = "\r\n";

std::string Shown(const QString& path) { return "\"" + QFileInfo(path).fileName().toStdString() + "\""; }

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The text of the file at `path` as UTF-8, appended to `text`, which may not
// pass `bound` bytes; the bytes read added to `bytesRead` as they come. False
// when cancelled first.
bool AppendText(const QString& path, std::uint64_t bound, const std::atomic<bool>& cancelled,
                std::atomic<std::uint64_t>& bytesRead, QByteArray& text)
{
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a named pipe waits for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        struct stat status = {};
        if (error == ENOENT)
            RaiseFileNotFound();
        if (::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode))
            RaiseNotATextFile(Shown(path), status.st_mode);  // a socket cannot be opened at all
        RaiseFileFailure(error);
    }
    const Descriptor file(fd);
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        RaiseFileFailure(errno);
    if (!S_ISREG(status.st_mode))
        RaiseNotATextFile(Shown(path), status.st_mode);

    const qsizetype start = text.size();
    TextDecoding decoding({TextDecoding::Rule::Kind::Detected, FallbackEncoding});
    // Refused as soon as a piece tells, not once read whole: a program or an
    // image may be hundreds of MB, and a file of /proc endless.
    const auto take = [&](std::string_view piece) {
        if (piece.find('\0') != std::string_view::npos)
            RaiseNoText(Shown(path));
        // A file of /proc may tell no size and give without end.
        if (static_cast<std::uint64_t>(text.size()) + piece.size() > bound)
            RaiseTooLargeToLoad(Shown(path), bound);
        text.append(piece.data(), static_cast<qsizetype>(piece.size()));
    };
    bool marked = false;
    // Bytes with NULs are taken for UTF-16 or UTF-32 when they have no mark;
    // when some of them are no character there either, they are no text
    // (an executable, an image) but what the detector made of them. The
    // encoding is known once the first piece has been decoded.
    const auto refuseUndecodableGuess = [&] {
        const std::string& encoding = decoding.Encoding();
        if (!marked && (encoding.starts_with("UTF-16") || encoding.starts_with("UTF-32")) &&
            decoding.UndecodableBytes() > 0)
            RaiseNoText(Shown(path));
    };
    const auto block = std::make_unique_for_overwrite<char[]>(BlockSize);
    for (bool first = true;; first = false) {
        if (cancelled.load(std::memory_order_relaxed))
            return false;
        const ssize_t got = ::read(fd, block.get(), BlockSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            RaiseFileFailure(errno);
        if (got == 0)
            break;
        bytesRead.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
        if (first)
            marked = !ByteOrderMarkAt(std::string_view(block.get(), static_cast<std::size_t>(got))).encoding.empty();
        decoding.Add(std::string_view(block.get(), static_cast<std::size_t>(got)), take);
        refuseUndecodableGuess();
    }
    decoding.Finish(take);
    refuseUndecodableGuess();
    if (text.size() == start)
        RaiseNoText(Shown(path));
    return true;
}

}  // namespace

TextFileLoader::TextFileLoader(QWidget* watched, MemoryGauge availableMemory)
    : QObject(watched), watched_(watched), availableMemory_(std::move(availableMemory))
{}

TextFileLoader::~TextFileLoader() { Cancel(); }

void TextFileLoader::Load(const QStringList& paths)
{
    Cancel();
    if (escape_ == nullptr && watched_) {
        escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), watched_->window());
        connect(escape_, &QShortcut::activated, this, &TextFileLoader::Cancel);
    }
    if (escape_ != nullptr)
        escape_->setEnabled(true);
    loading_ = true;

    const std::uint64_t generation = ++generation_;
    bytesRead_.store(0, std::memory_order_relaxed);  // the last worker has been joined
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    worker_ = std::jthread([this, paths, generation, cancelled = cancelled_] {
        auto text = std::make_shared<QByteArray>();
        std::exception_ptr failure;
        try {
            // No bound when the system does not tell what it has free.
            const std::optional<std::uint64_t> free = availableMemory_();
            const std::uint64_t bound = free ? *free / MemoryShare : std::numeric_limits<std::uint64_t>::max();
            for (qsizetype i = 0; i < paths.size(); ++i) {
                if (i > 0)
                    text->append(FileSeparator);
                if (!AppendText(paths[i], bound, *cancelled, bytesRead_, *text))
                    return;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Back on the thread of the window; a load cancelled meanwhile has
        // been joined before another began, so `this` is alive.
        QMetaObject::invokeMethod(
            this,
            [this, generation, text, failure] {
                if (generation != generation_ || !loading_)
                    return;
                Finished();
                if (failure)
                    std::rethrow_exception(failure);
                emit Loaded(*text);
            },
            Qt::QueuedConnection);
    });
}

void TextFileLoader::Cancel()
{
    if (cancelled_)
        cancelled_->store(true);
    if (worker_.joinable())
        worker_.join();
    if (loading_)
        Finished();
}

void TextFileLoader::Finished()
{
    loading_ = false;
    if (escape_ != nullptr)
        escape_->setEnabled(false);
}

}  // namespace lexitally
