#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lexitally::cli {

// The text of several files as if they had been pasted into the text box one
// after another: a line break between two files, and a leading UTF-8
// byte-order mark of each file left out, since it marks the encoding and is
// no part of the text. Bytes are otherwise kept as they are.
//
// The text is handed on in pieces as it is read, never held whole: the
// memory it takes is one block, whatever the size of the files.
class JoinedInput {
public:
    using Take = std::function<void(std::string_view piece)>;
    using FileEnded = std::function<void()>;

    // Reads the files in order ("-" is standard input) and hands the joined
    // text to `take`, piece by piece; `fileEnded`, if given, is called after
    // each file but the last, before the line break. Throws FileAccessError
    // naming the first file that cannot be read; the pieces read before it
    // have been handed on.
    void Read(const std::vector<std::string>& names, const Take& take, const FileEnded& fileEnded = nullptr);

    // The bytes the files will give, as far as their sizes tell beforehand
    // (a pipe tells nothing).
    static std::size_t ExpectedSize(const std::vector<std::string>& names);

    static constexpr std::size_t BlockSize = 128 * 1024;

private:
    void ReadFrom(int fd, const std::string& shownName, const Take& take);

    std::unique_ptr<char[]> block_;
};

}  // namespace lexitally::cli
