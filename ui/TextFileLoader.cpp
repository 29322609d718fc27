#include "TextFileLoader.h"

#include <QFileInfo>
#include <QShortcut>
#include <QWidget>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Application.h"
#include "SystemFileName.h"
#include "TextDecoding.h"
#include "TextFileReader.h"

namespace lexitally {
namespace {

constexpr std::size_t BlockSize = 256 * 1024;
// The most text a load may give: a quarter of the memory free when it starts.
// Inserting it takes a little over three times the text: the loaded text,
// whose buffer grows by doubling while it is read, the copy InsertUtf8 makes,
// and that copy with its line breaks as CR LF (a 200 MB text took 630 MB
// above the program's own). A quarter keeps that within what is free, with
// some left for the ranking and the other programs, where a larger share
// would leave the kernel to end one of them.
constexpr std::uint64_t MemoryShare = 4;

std::string Shown(const QString& path) { return ('"' + QFileInfo(path).fileName() + '"').toStdString(); }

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
    control_ = std::make_shared<TextFileReader::Control>();
    worker_ = std::jthread([this, paths, generation, control = control_] {
        auto text = std::make_shared<QByteArray>();
        std::exception_ptr failure;
        try {
            std::vector<TextFileReader::Source> sources;
            for (const QString& path : paths)
                sources.push_back({.path = SystemFileName(path), .shownName = Shown(path)});
            // No bound when the system does not tell what it has free.
            const std::optional<std::uint64_t> free = availableMemory_();
            TextFileReader reader({.decoding = TextDecoding::Rule::Detect(),
                                   .accepted = TextFileReader::Accepted::RegularFiles,
                                   .refuseNoText = true,
                                   .bound = free ? *free / MemoryShare : TextFileReader::NoBound,
                                   .blockSize = BlockSize,
                                   .control = control.get()});
            const auto take = [&](std::string_view piece) {
                text->append(piece.data(), static_cast<qsizetype>(piece.size()));
            };
            if (!reader.Read(sources, take))
                return;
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
                Deliver(failure, *text);
            },
            Qt::QueuedConnection);
    });
}

void TextFileLoader::Cancel()
{
    if (control_)
        control_->cancelled.store(true);
    if (worker_.joinable())
        worker_.join();
    if (loading_)
        Finished();
}

void TextFileLoader::Deliver(const std::exception_ptr& failure, const QByteArray& text)
{
    const auto deliver = [&] {
        if (failure)
            std::rethrow_exception(failure);
        emit Loaded(text);
    };
    // Reported here, in the queued call, which no failure may leave through
    // Qt; the failure box is the application's.
    if (Application* application = Application::Instance()) {
        application->ReportFailuresOf(deliver);
        return;
    }
    // A text box tested without the application has no failure box.
    try {
        deliver();
    } catch (const std::exception& unreported) {
        qCritical("lexitally: a dropped file was not loaded: %s", unreported.what());
    }
}

void TextFileLoader::Finished()
{
    loading_ = false;
    if (escape_ != nullptr)
        escape_->setEnabled(false);
}

}  // namespace lexitally
