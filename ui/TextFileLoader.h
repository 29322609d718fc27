#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "SystemMemory.h"
#include "TextFileReader.h"

class QWidget;

namespace lexitally {

// Reads the text files dropped on a text box on a thread of its own, so that
// the window goes on answering however large or slow they are, and hands
// their text on as UTF-8. The reading is TextFileReader's, by the window's
// rules:
//
// Only regular files are read: a folder, a named pipe, a device or a socket
// is refused before a byte is read (a named pipe is opened without waiting
// for a writer). Each file is decoded as lexitally-rank's --encoding=auto
// does (a byte-order mark; else UTF-8 when its start is UTF-8 without NUL
// bytes; else the encoding ICU detects), with Windows-1252 when the detector
// cannot decide. A file that holds nothing, or a NUL character once decoded,
// or that passes for UTF-16 or UTF-32 without a mark but is not valid there,
// holds no text; it is refused as soon as a block read tells, not once read
// whole.
//
// The text of a load may not pass a quarter of the memory free when it
// starts: past that, reading stops and the file being read is refused.
//
// A new load cancels the one under way, and so does Escape in the watched
// widget's window while one is under way.
class TextFileLoader : public QObject {
    Q_OBJECT

public:
    // The physical memory free, as AvailableMemory() tells it; asked on the
    // loader's thread at the start of each load.
    using MemoryGauge = std::function<std::optional<std::uint64_t>()>;

    // `watched`'s window takes Escape to cancel a load under way.
    explicit TextFileLoader(QWidget* watched, MemoryGauge availableMemory = AvailableMemory);
    ~TextFileLoader() override;

    // Starts reading `paths`, one after another. Either Loaded comes with
    // their text, joined as lexitally-rank joins its files (a line break,
    // CR LF, between two), or the failure of the first that cannot be read is
    // reported in the failure box (Application::ReportFailuresOf), as is a
    // failure of Loaded's receivers; nothing comes after Cancel.
    void Load(const QStringList& paths);
    void Cancel();
    bool Loading() const { return loading_; }
    // The bytes the load under way, or the last one, has read from its files
    // so far: how early a file was refused, for the tests.
    std::uint64_t BytesRead() const { return control_ ? control_->bytesRead.load(std::memory_order_relaxed) : 0; }

signals:
    void Loaded(const QByteArray& utf8);

private:
    // Back on the window's thread: the text, or the failure of the load.
    void Deliver(const std::exception_ptr& failure, const QByteArray& text);
    void Finished();

    QPointer<QWidget> watched_;
    const MemoryGauge availableMemory_;
    QPointer<QShortcut> escape_;  // a child of the window, which may go first
    bool loading_ = false;
    // Which load a result belongs to: one cancelled may still have posted its own.
    std::uint64_t generation_ = 0;
    // Shared with the worker of the load under way, or of the last one.
    std::shared_ptr<TextFileReader::Control> control_;
    std::jthread worker_;
};

}  // namespace lexitally
