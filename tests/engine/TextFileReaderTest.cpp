// The reading of files for the text box and for lexitally-rank: the text
// handed on, joined with CR LF between files; by the text box's rules a file
// that is no regular file is refused without a byte read and without waiting
// for a named pipe's writer, one that holds no text once its first block
// tells, and a text past the bound as it passes it; by the command line's,
// whatever the system reads is taken as it is. Each case reads real files in
// a temporary folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CaseNames.h"
#include "Exception.h"
#include "FileDescriptor.h"
#include "TestFiles.h"
#include "TextFileReader.h"

namespace lexitally {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t Block = 64 * 1024;
constexpr std::uint64_t Unread = TextFileReader::NoBound;

// `size` bytes of words, one line after another.
std::string Words(std::size_t size)
{
    std::string text;
    while (text.size() < size)
        text += "some words of a long text\n";
    text.resize(size);
    return text;
}

struct MadeFile {
    enum class Kind { Regular, NamedPipe, Folder, Missing } kind;
    std::string name;
    // A regular file's bytes, or what a writer sends through the named pipe
    // once it is opened (by the command line's rules only: by the text box's
    // nobody comes).
    std::string bytes;
};

MadeFile File(std::string name, std::string bytes)
{
    return {MadeFile::Kind::Regular, std::move(name), std::move(bytes)};
}

enum class Reader {
    // Regular files only, Windows-1252 when the detector cannot tell, no
    // text refused: the text box's rules.
    TextBox,
    // Whatever the system reads, bytes kept as they are: lexitally-rank's.
    CommandLine,
};

struct ReadCase {
    const char* name;
    Reader reader;
    std::vector<MadeFile> files = {};
    // What the text box allows a load; ignored by the command line's rules.
    std::uint64_t bound = TextFileReader::NoBound;
    // The reading is cancelled once this much text has been handed on.
    std::uint64_t cancelAfter = TextFileReader::NoBound;
    // What comes of it: the joined text handed on, or the failure as
    // Outcome() words it; and each file that was read whole, with its encoding.
    std::string text = {};
    std::string failure = {};
    std::string filesRead = {};
    // The most of the files' bytes that may be read first.
    std::uint64_t readAtMost = Unread;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

const std::string FiveWords = "one two three two one\n";
const std::string TooLarge = " is too large to load: the text passed 1.0 KB, a quarter of the memory free";

const ReadCase ReadCases[] = {
    {.name = "a regular file",
     .reader = Reader::TextBox,
     .files = {File("a.txt", FiveWords)},
     .text = FiveWords,
     .filesRead = "0 UTF-8;"},
    {.name = "a file in Windows-1252",
     .reader = Reader::TextBox,
     .files = {File("a.txt", "caf\xE9")},
     .text = "caf\xC3\xA9",
     .filesRead = "0 windows-1252;"},
    {.name = "an empty file for the text box",
     .reader = Reader::TextBox,
     .files = {File("empty.txt", "")},
     .failure = "\"empty.txt\" holds no text"},
    {.name = "an empty file for the command line",
     .reader = Reader::CommandLine,
     .files = {File("empty.txt", "")},
     .filesRead = "0 UTF-8;"},
    // The NUL in the first block: that block is all that is read of 1 MiB.
    {.name = "a NUL early for the text box",
     .reader = Reader::TextBox,
     .files = {File("nul.txt", Words(3000) + '\0' + Words(1 << 20))},
     .failure = "\"nul.txt\" holds no text",
     .readAtMost = Block},
    {.name = "a NUL early for the command line, ranked as it is",
     .reader = Reader::CommandLine,
     .files = {File("nul.txt", Words(3000) + '\0' + Words(1 << 20))},
     .text = Words(3000) + '\0' + Words(1 << 20),
     .filesRead = "0 UTF-8;"},
    {.name = "a NUL late for the text box, once its block is read",
     .reader = Reader::TextBox,
     .files = {File("nul.txt", Words(5 * Block + 10) + '\0' + Words(1 << 20))},
     .failure = "\"nul.txt\" holds no text",
     .readAtMost = 6 * Block},
    {.name = "a named pipe for the text box, nobody writing to it",
     .reader = Reader::TextBox,
     .files = {{MadeFile::Kind::NamedPipe, "fifo", ""}},
     .failure = "\"fifo\" is a named pipe, not a text file",
     .readAtMost = 0},
    {.name = "a named pipe for the command line, read once written",
     .reader = Reader::CommandLine,
     .files = {{MadeFile::Kind::NamedPipe, "fifo", FiveWords}},
     .text = FiveWords,
     .filesRead = "0 UTF-8;"},
    {.name = "a folder for the text box",
     .reader = Reader::TextBox,
     .files = {{MadeFile::Kind::Folder, "folder", ""}},
     .failure = "\"folder\" is a folder, not a text file",
     .readAtMost = 0},
    {.name = "a folder for the command line",
     .reader = Reader::CommandLine,
     .files = {{MadeFile::Kind::Folder, "folder", ""}},
     .failure = "read failure of \"folder\": Is a directory (Access denied)"},
    {.name = "a missing file for the text box",
     .reader = Reader::TextBox,
     .files = {{MadeFile::Kind::Missing, "missing.txt", ""}},
     .failure = "read failure of \"missing.txt\": No such file or directory (File not found)"},
    {.name = "a file after a missing one, never read",
     .reader = Reader::CommandLine,
     .files = {{MadeFile::Kind::Missing, "missing.txt", ""}, File("a.txt", FiveWords)},
     .failure = "read failure of \"missing.txt\": No such file or directory (File not found)",
     .readAtMost = 0},
    // Cancelled as the first block is handed on: the next is never read.
    {.name = "cancelled midway",
     .reader = Reader::CommandLine,
     .files = {File("long.txt", Words(1 << 20)), File("b.txt", FiveWords)},
     .cancelAfter = 1,
     .text = Words(Block),
     .failure = "cancelled",
     .readAtMost = Block},
    {.name = "cancelled in the second file",
     .reader = Reader::TextBox,
     .files = {File("a.txt", FiveWords), File("long.txt", Words(1 << 20))},
     .cancelAfter = FiveWords.size() + 2 + 1,
     .text = FiveWords + "\r\n" + Words(Block),
     .failure = "cancelled",
     .filesRead = "0 UTF-8;",
     .readAtMost = FiveWords.size() + Block},
    {.name = "a file at the bound",
     .reader = Reader::TextBox,
     .files = {File("a.txt", Words(1000))},
     .bound = 1000,
     .text = Words(1000),
     .filesRead = "0 UTF-8;"},
    {.name = "a file a byte past the bound",
     .reader = Reader::TextBox,
     .files = {File("a.txt", Words(1001))},
     .bound = 1000,
     .failure = "\"a.txt\"" + TooLarge},
    {.name = "two files at the bound together, their line break counted",
     .reader = Reader::TextBox,
     .files = {File("a.txt", Words(499)), File("b.txt", Words(499))},
     .bound = 1000,
     .text = Words(499) + "\r\n" + Words(499),
     .filesRead = "0 UTF-8;1 UTF-8;"},
    {.name = "two files past the bound together",
     .reader = Reader::TextBox,
     .files = {File("a.txt", Words(499)), File("b.txt", Words(500))},
     .bound = 1000,
     .failure = "\"b.txt\"" + TooLarge,
     .filesRead = "0 UTF-8;"},
    // The bound is on the text: UTF-16 of 2002 bytes is a text of 1000.
    {.name = "UTF-16 at the bound in text, twice past it in bytes",
     .reader = Reader::TextBox,
     .files = {File("a.txt",
                    [] {
                        std::string bytes = "\xFF\xFE";
                        for (const char c : Words(1000))
                            bytes.append({c, '\0'});
                        return bytes;
                    }())},
     .bound = 1000,
     .text = Words(1000),
     .filesRead = "0 UTF-16LE;"},
    {.name = "two files joined for the text box",
     .reader = Reader::TextBox,
     .files = {File("a.txt", "hello\n"), File("b.txt", std::string("\xFF\xFEw\0\xF6\0r\0l\0d\0", 12))},
     .text = "hello\n\r\nw\xC3\xB6rld",
     .filesRead = "0 UTF-8;1 UTF-16LE;"},
    {.name = "two files joined for the command line",
     .reader = Reader::CommandLine,
     .files = {File("a.txt", "hello\r"), File("b.txt", "\xEF\xBB\xBFworld")},
     .text = "hello\r\r\nworld",
     .filesRead = "0 UTF-8;1 UTF-8;"},
    {.name = "a good file, then a named pipe for the text box",
     .reader = Reader::TextBox,
     .files = {File("a.txt", FiveWords), {MadeFile::Kind::NamedPipe, "fifo", ""}},
     .text = FiveWords + "\r\n",
     .failure = "\"fifo\" is a named pipe, not a text file",
     .filesRead = "0 UTF-8;",
     .readAtMost = FiveWords.size()},
};

class TextFileReaderTest : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override
    {
        folder_ = testfiles::NewTempFolder("lexitally-reader");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    fs::path folder_;
};

TEST_P(TextFileReaderTest, HandsOnTheTextOrRefusesTheFile)
{
    const ReadCase& c = GetParam();
    std::vector<TextFileReader::Source> sources;
    std::vector<std::jthread> writers;
    std::vector<fs::path> pipes;
    for (const MadeFile& made : c.files) {
        const fs::path path = folder_ / made.name;
        switch (made.kind) {
        case MadeFile::Kind::Regular:
            testfiles::WriteFile(path, made.bytes);
            break;
        case MadeFile::Kind::NamedPipe:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            pipes.push_back(path);
            if (c.reader == Reader::CommandLine) {
                writers.emplace_back([path, bytes = made.bytes] {
                    const FileDescriptor fd(open(path.c_str(), O_WRONLY | O_CLOEXEC));
                    ASSERT_TRUE(fd.IsOpen());
                    EXPECT_EQ(write(fd.Get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
                });
            }
            break;
        case MadeFile::Kind::Folder:
            fs::create_directory(path);
            break;
        case MadeFile::Kind::Missing:
            break;
        }
        sources.push_back({.path = path.string(), .shownName = "\"" + made.name + "\""});
    }

    TextFileReader::Control control;
    const TextFileReader::Rules rules = c.reader == Reader::TextBox
                                            ? TextFileReader::Rules{.decoding = TextDecoding::Rule::Detect(),
                                                                    .accepted = TextFileReader::Accepted::RegularFiles,
                                                                    .refuseNoText = true,
                                                                    .bound = c.bound,
                                                                    .blockSize = Block,
                                                                    .control = &control}
                                            : TextFileReader::Rules{.blockSize = Block, .control = &control};
    std::string text;
    std::string filesRead;
    // On a thread of its own, so that a reading that waits for a writer
    // shows as such instead of hanging the test.
    auto reading = std::async(std::launch::async, [&]() -> std::string {
        TextFileReader reader(rules);
        try {
            const bool whole = reader.Read(
                sources,
                [&](std::string_view piece) {
                    text += piece;
                    if (text.size() >= c.cancelAfter)
                        control.cancelled = true;
                },
                [&](std::size_t index, const TextDecoding& decoding) {
                    filesRead += std::to_string(index) + " " + decoding.Encoding() + ";";
                });
            return whole ? "" : "cancelled";
        } catch (const FileReadError& failure) {
            return "read failure of " + failure.ShownName() + ": " + failure.Error().message() + " (" + failure.what() +
                   ")";
        } catch (const Exception& failure) {
            return failure.what();
        }
    });
    if (reading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "the reading waits";
        // A writer that comes and goes lets it go on.
        for (const fs::path& pipe : pipes)
            close(open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }
    const std::string failure = reading.get();
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(filesRead, c.filesRead);
    if (c.failure.empty() || c.failure == "cancelled" || !c.text.empty()) {
        EXPECT_TRUE(text == c.text) << text.size() << " bytes handed on, not " << c.text.size();
    }
    if (c.readAtMost != Unread) {
        EXPECT_LE(control.bytesRead.load(), c.readAtMost);
    }
    std::uint64_t bytes = 0;
    for (const MadeFile& made : c.files)
        bytes += made.bytes.size();
    // Read whole, but for a refusal or a cancel.
    if (c.failure.empty()) {
        EXPECT_EQ(control.bytesRead.load(), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFileReaderTest, ::testing::ValuesIn(ReadCases), testnames::ByCaseName());

}  // namespace
}  // namespace lexitally
