#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "PageBuffer.h"

namespace lexitally::cli {

// The text of several files as if they had been pasted into the text box one
// after another: a line break between two files, and a leading UTF-8
// byte-order mark of each file left out, since it marks the encoding and is
// no part of the text. Bytes are otherwise kept as they are.
//
// The text is held once, in one buffer sized up front from the files' sizes
// where they are known, and grown only for what no size announced (a pipe).
class JoinedInput {
public:
    // Appends the files in order; "-" reads standard input. Throws FileError
    // naming the first file that cannot be read.
    void Read(const std::vector<std::string>& names);

    std::string_view Text() const { return {buffer_.Data(), size_}; }

    // Lets go of the text once nothing reads it any more; Text() is empty then.
    void Release();

private:
    void ReadFrom(int fd, const std::string& shownName);
    void Append(std::string_view bytes);
    // Room for `bytes` more, and then some, so that growing stays rare.
    void MakeRoom(std::size_t bytes);

    PageBuffer buffer_;
    std::size_t size_ = 0;
};

}  // namespace lexitally::cli
