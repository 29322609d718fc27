#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "TextDecoding.h"
#include "detail/ReadableFile.h"

namespace lexitally {

// Reads text files and hands their text on as UTF-8, piece by piece as it
// is read, never held whole: the road of the files dropped on the text box
// and of those lexitally-rank ranks, so that both rank the same words of the
// same files.
//
// Several files are joined as if pasted one after another: a line break,
// CR LF, between two, whatever the first ends with. Each file is decoded by
// the rule given, with its own byte-order mark (TextDecoding).
//
// The caller chooses (Rules) which files are read (regular files only, or
// whatever the system reads), whether one that holds no text is refused,
// how much text may be handed on, and whether another thread may cancel the
// reading and see how far it got (Control).
//
// A file that cannot be opened or read raises FileReadError; one refused
// raises Exception with the texts of FileFailure.h. What was handed on
// before stays handed on.
class TextFileReader {
public:
    // A file to read: its path as the system takes it, or the program's
    // standard input; and its name as the user's messages show it.
    struct Source {
        std::string path;
        std::string shownName;
        bool standardInput = false;
    };

    enum class Accepted {
        // Regular files only: anything else is refused as no text file
        // before a byte of it is read, a named pipe at once rather than once
        // a writer comes.
        RegularFiles,
        // Whatever the system opens and reads, as it opens it: pipes,
        // devices, a named pipe once its writer comes; a folder fails to be
        // read.
        Readable,
    };

    // What another thread may do with a read under way.
    struct Control {
        // Ends the reading before the next block.
        std::atomic<bool> cancelled = false;
        // The files' bytes read so far, as they came, before decoding.
        std::atomic<std::uint64_t> bytesRead = 0;
    };

    // Between two files, as the text box separates lines.
    static constexpr std::string_view LineBreak = "\r\n";
    static constexpr std::uint64_t NoBound = std::numeric_limits<std::uint64_t>::max();

    struct Rules {
        TextDecoding::Rule decoding = {};
        Accepted accepted = Accepted::Readable;
        // Whether a file that holds no text is refused: one that is empty,
        // that holds a NUL character once decoded, or that passes for UTF-16
        // or UTF-32 without a mark but is not valid there (an executable, an
        // image). It is refused as soon as a block read tells, not once read
        // whole: a program may be hundreds of MB, a file of /proc endless.
        bool refuseNoText = false;
        // The most UTF-8 the files may give together, the line breaks between
        // them counted: past it reading stops, and the file being read is
        // refused as too large to load (a quarter of the memory free, by the
        // text box's measure).
        std::uint64_t bound = NoBound;
        // The bytes read from a file at a time.
        std::size_t blockSize = 128 * 1024;
        // When set, outlives the reading.
        Control* control = nullptr;
    };

    using Take = std::function<void(std::string_view utf8)>;
    // Told of each file once all its text has been handed on: its place among
    // the sources, and how it was decoded.
    using FileRead = std::function<void(std::size_t index, const TextDecoding& decoding)>;

    explicit TextFileReader(Rules rules) : rules_(std::move(rules)) {}

    // Reads `sources` in order and hands their joined text to `take`. True
    // once all of it has been handed on; false when cancelled first, and then
    // nothing more comes.
    bool Read(std::span<const Source> sources, const Take& take, const FileRead& fileRead = nullptr);

private:
    detail::ReadableFile Open(const Source& source) const;
    bool ReadFile(const Source& source, TextDecoding& decoding, const Take& take);
    bool Cancelled() const;

    Rules rules_;
    std::unique_ptr<char[]> block_;
    std::uint64_t handedOn_ = 0;  // by the Read under way
};

}  // namespace lexitally
