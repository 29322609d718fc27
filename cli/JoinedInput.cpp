#include "JoinedInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileError.h"

namespace lexitally::cli {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Between two files, as the text box separates lines.
constexpr std::string_view LineBreak = "\r\n";
// How much is read to find out whether a file that filled the room reserved
// for it has more to give.
constexpr std::size_t ProbeSize = 64 * 1024;

constexpr std::string_view StandardInputName = "standard input";

bool IsStandardInput(const std::string& name) { return name == "-"; }

// The bytes a file will add, or 0 when that cannot be known beforehand.
std::size_t ExpectedSize(const std::string& name)
{
    struct stat status {};
    const int result = IsStandardInput(name) ? fstat(STDIN_FILENO, &status) : stat(name.c_str(), &status);
    if (result != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return 0;
    // Standard input may have been read partly by whoever started us.
    if (IsStandardInput(name)) {
        const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
        return at >= 0 && at < status.st_size ? static_cast<std::size_t>(status.st_size - at) : 0;
    }
    return static_cast<std::size_t>(status.st_size);
}

[[noreturn]] void Fail(const std::string& shownName, int error)
{
    throw FileError(shownName, std::strerror(error));
}

}  // namespace

void JoinedInput::Read(const std::vector<std::string>& names)
{
    std::size_t expected = names.empty() ? 0 : (names.size() - 1) * LineBreak.size();
    for (const std::string& name : names)
        expected += ExpectedSize(name);
    buffer_.Reserve(size_ + expected);

    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            Append(LineBreak);
        const std::string& name = names[i];
        if (IsStandardInput(name)) {
            ReadFrom(STDIN_FILENO, std::string(StandardInputName));
            continue;
        }
        const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            Fail(name, errno);
        try {
            ReadFrom(fd, name);
        } catch (...) {
            close(fd);
            throw;
        }
        close(fd);
    }
}

void JoinedInput::ReadFrom(int fd, const std::string& shownName)
{
    const std::size_t start = size_;
    for (;;) {
        ssize_t got;
        if (size_ < buffer_.Capacity()) {
            got = read(fd, buffer_.Data() + size_, buffer_.Capacity() - size_);
            if (got > 0)
                size_ += static_cast<std::size_t>(got);
        } else {
            // The room is full, most likely with the whole file: a small
            // read asks whether there is more before any room is added.
            char probe[ProbeSize];
            got = read(fd, probe, sizeof probe);
            if (got > 0)
                Append({probe, static_cast<std::size_t>(got)});
        }
        if (got == 0)
            break;
        if (got < 0 && errno != EINTR)
            Fail(shownName, errno);
    }

    char* const text = buffer_.Data() + start;
    const std::size_t length = size_ - start;
    if (std::string_view(text, length).starts_with(ByteOrderMark)) {
        std::memmove(text, text + ByteOrderMark.size(), length - ByteOrderMark.size());
        size_ -= ByteOrderMark.size();
    }
}

void JoinedInput::Release()
{
    buffer_.Release();
    size_ = 0;
}

void JoinedInput::Append(std::string_view bytes)
{
    MakeRoom(bytes.size());
    std::memcpy(buffer_.Data() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void JoinedInput::MakeRoom(std::size_t bytes)
{
    if (buffer_.Capacity() - size_ < bytes)
        buffer_.Reserve(std::max(buffer_.Capacity() * 2, size_ + bytes));
}

}  // namespace lexitally::cli
