#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "FileKind.h"

namespace lexitally::detail {

// The operating system's part of reading a file: every call that opens,
// inspects or reads one is in ReadableFilePosix.cpp or
// ReadableFileWindows.cpp, chosen by the build (what both share: ReadableFile.cpp). Failures come back as the
// system's error codes, never thrown, for the reader to word.
class ReadableFile {
public:
    enum class Opening {
        // A named pipe is opened at once, without waiting for a writer: for
        // a reader of regular files only, which refuses the others. (Windows
        // never waits.)
        WithoutWaiting,
        // As the system opens a file for a program that reads it: a named
        // pipe waits for its writer.
        AsTheSystemDoes,
    };

    ReadableFile() = default;
    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
    ~ReadableFile();

    // The file at `path`, opened to read; none, and `error` set, when it
    // cannot be.
    static ReadableFile Open(const std::string& path, Opening opening, std::error_code& error);
    // The program's standard input, which is left open.
    static ReadableFile StandardInput();

    // The kind of the file open here; of the file at `path`, without opening
    // it, or nothing when that cannot be told (a missing file).
    FileKind Kind(std::error_code& error) const;
    static std::optional<FileKind> KindAt(const std::string& path);

    // The bytes still to come from the regular file at `path`, or from
    // standard input where it is one (whoever started the program may have
    // read part of it); 0 when that cannot be known beforehand (a pipe, a
    // device, a missing file).
    static std::uint64_t BytesLeftAt(const std::string& path);
    static std::uint64_t BytesLeftInStandardInput();
    // Whether `path` names the file open as the program's standard input.
    static bool IsStandardInputAt(const std::string& path);

    // Reads up to `size` bytes into `into`: how many came, 0 at the end. An
    // interrupted read is tried again.
    std::size_t Read(char* into, std::size_t size, std::error_code& error) const;

private:
    // The system's handle: a file descriptor, or a Windows HANDLE.
    using Handle = std::intptr_t;
    static constexpr Handle None = -1;

    ReadableFile(Handle handle, bool owned) : handle_(handle), owned_(owned) {}
    void Close() noexcept;

    Handle handle_ = None;
    bool owned_ = false;
};

}  // namespace lexitally::detail
