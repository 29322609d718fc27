#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "TextDecoding.h"
#include "TextFileReader.h"

namespace lexitally::cli {

// The text of several files as if they had been pasted into the text box one
// after another: a line break between two files, each file read as UTF-8 by
// the rule given (TextDecoding): by default its bytes are kept as they are,
// but for a byte-order mark, which is left out, or decoded when it marks
// UTF-16 or UTF-32.
//
// The text is handed on in pieces as it is read, never held whole: the
// memory it takes is one block, whatever the size of the files. The files
// are read as the text box reads those dropped on it (TextFileReader), but
// whatever the system reads is taken, as a command reads its files: "-",
// pipes, devices, a named pipe once its writer comes.
class JoinedInput {
public:
    using Take = std::function<void(std::string_view piece)>;
    // Told of each file once it is read: its name as messages show it, and
    // how it was decoded.
    using Report = std::function<void(const std::string& shownName, const TextDecoding& decoding)>;

    explicit JoinedInput(TextDecoding::Rule rule = {}, Report report = {})
        : reader_(
              {.decoding = std::move(rule), .accepted = TextFileReader::Accepted::Readable, .blockSize = BlockSize}),
          report_(std::move(report))
    {}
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

    // `name` as messages show it: quoted as QuotedName() does, "-" as
    // "standard input".
    static std::string ShownName(const std::string& name);

    // Whether reading `name` reads standard input: "-", or another name of
    // the file open there (/dev/stdin, /dev/fd/0, a pipe's /proc/self/fd/0).
    static bool ReadsStandardInput(const std::string& name);

    static constexpr std::size_t BlockSize = 128 * 1024;

private:
    TextFileReader reader_;
    Report report_;
};

}  // namespace lexitally::cli
