#include "detail/ReadableFile.h"

#include <utility>

// What is the same on every system; the rest is in ReadableFilePosix.cpp or
// ReadableFileWindows.cpp.
namespace lexitally::detail {

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : handle_(std::exchange(other.handle_, None)), owned_(std::exchange(other.owned_, false))
{}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept
{
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, None);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

ReadableFile::~ReadableFile() { Close(); }

}  // namespace lexitally::detail
