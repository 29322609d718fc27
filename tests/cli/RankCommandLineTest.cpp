// lexitally-rank as a user runs it: the built program in a process of its
// own, in a temporary folder, its output compared byte for byte with what the
// window's Save writes after ranking the same text. On Windows too, but for
// the cases of POSIX mechanisms that Windows has no counterpart of (signals,
// file size limits, FIFOs, sockets, /dev and /proc, other users, inotify):
// those are left out there, each saying why.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "Collator.h"
#include "EncodedTexts.h"
#include "FakeWindow.h"
#ifndef _WIN32
#include "FileDescriptor.h"
#endif
#include "ProgramRun.h"
#include "RankingRun.h"
#include "ResultsWriter.h"
#include "TestFiles.h"
#include "Utf8Validator.h"
#include "detail/UserSettings.h"

namespace lexitally {
namespace {

namespace fs = std::filesystem;
using testfiles::NamesIn;
using testfiles::ReadFile;
using testfiles::WriteFile;

// Runs the built lexitally-rank as a child process and compares its status, messages and output
// bytes with literal expectations, or with what the window's own ranking and saving code gives for
// the same text. A test describes a run in an Invocation, the fixture's Run starts it, feeds it,
// waits for it and returns an Outcome, and WindowSave makes the reference bytes inside the test
// process. The program works in a folder one level below the temporary root, while captures and
// helper files lie in the root itself, so a listing of the work folder shows what a run left
// behind. Files have to be put in place before Run, and files the program wrote are read after it
// returns. The tests of signals hook into the time between the writing of the input and the wait
// for the program's end.
const std::string Usage = "Try 'lexitally-rank --help' for more information.\n";

using Invocation = ProgramRun::Invocation;
using Outcome = ProgramRun::Outcome;

#ifdef _WIN32
// The program beside the tests' folder, where the build makes it (the
// path is relative to this program's folder).
fs::path RankProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return (fs::path(path).parent_path() / fs::path(LEXITALLY_RANK_RELATIVE_PATH)).lexically_normal();
}

// The locale the program ranks in when none is asked for: the user's
// regional format, which the tests cannot choose.
const std::string DefaultLocale = detail::CollationLocale().value;

// Windows' words for a file name that names nothing, as the program shows
// them: FormatMessage's, in the user's language.
const std::string NoSuchFile = std::system_category().message(ERROR_FILE_NOT_FOUND);
// ... for a name Windows cannot hold (control characters in it).
const std::string InvalidName = std::system_category().message(ERROR_INVALID_NAME);
// Windows' words for a folder read as a file, as Windows' own programs say
// them (ERROR_ACCESS_DENIED), where Linux says "Is a directory".
const std::string FolderRead = std::system_category().message(ERROR_ACCESS_DENIED);

// A name the tests hold in UTF-8 as a path: libstdc++ does not read a
// narrow name as UTF-8 on Windows.
fs::path Utf8Name(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }
#else
fs::path RankProgram() { return LEXITALLY_RANK_PATH; }

fs::path Utf8Name(const std::string& name) { return name; }

const std::string DefaultLocale = "C.UTF-8";  // the LC_ALL that Run() sets unless told
const std::string NoSuchFile = "No such file or directory";
#endif

class RankCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = testfiles::NewTempFolder("lexitally-cli");
        ASSERT_FALSE(root_.empty());
#ifndef _WIN32
        // Other users run the program in the work folder too.
        ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
#endif
        work_ = root_ / "work";
        fs::create_directory(work_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path Put(const std::string& name, const std::string& content)
    {
        WriteFile(work_ / Utf8Name(name), content);
        return work_ / Utf8Name(name);
    }

    // Runs lexitally-rank in the work folder (on POSIX with only LC_ALL set).
    Outcome Run(const Invocation& call) { return ProgramRun::Run(RankProgram(), call, work_, root_); }

    // What Save writes after "Rank!" on `text` in a fresh window.
    std::string WindowSave(const std::string& text, const std::string& locale = DefaultLocale)
    {
        fakes::FakeWindow window;
        window.text = text;
        const Collator collator(locale);
        RankingRun run(window, collator);
        run.Run();
        const fs::path saved = root_ / "window-save.txt";
        SaveResults(window.table, saved.string(), ResultsFormat::Plain);
        std::string bytes = ReadFile(saved);
        fs::remove(saved);
        return bytes;
    }

    // Holds the captured output and messages, the window's saved file and helper files such as the
    // Python script.
    fs::path root_;
    // The program's current folder; the tests list it to find files that a run should not have
    // left.
    fs::path work_;
};

// Words of mixed case and script, some with punctuation around them: a text
// of a few megabytes whose results run past the writer's 64 KiB pieces.
std::string GeneratedText(std::size_t words)
{
    // Multi-byte UTF-8 syllables are mixed with ASCII ones, and "x!" can put an exclamation mark
    // at the end of a word or in the middle.
    const std::vector<std::string> syllables = {"ka", "Lo",        "mi",  "TRE", "\xD0\xB4\xD0\xB0", "\xD0\x9D\xD0\xB5",
                                                "su", "\xC3\xA9t", "von", "x!"};
    // The blank stands three times among the eight entries, so it is drawn in about three of eight
    // gaps.
    const std::vector<std::string> gaps = {" ", " ", " ", ", ", ".\r\n", " - ", "\t", "'"};
    // The fixed seed makes the text the same at each call, which the test of a few megabytes
    // needs: it generates its input and its expected text separately. The C++ standard fixes the
    // numbers of mt19937 but not those of the distributions, hence the plain remainders below.
    std::mt19937 random(20240611);
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
        // One to four syllables: a remainder of 0 gives one, 3 gives four.
        const std::size_t length = 1 + random() % 4;
        for (std::size_t k = 0; k < length; ++k)
            text += syllables[random() % syllables.size()];
        text += gaps[random() % gaps.size()];
    }
    return text;
}

// Each case pairs the program's sources with the single text the window would have to hold for the
// same results. Between two sources a missing line break is made up as CR LF: "alpha" followed by
// "beta\n" has to rank as "alpha\r\nbeta\n", with two words rather than one.
TEST_F(RankCommandLine, WritesWhatTheWindowSavesForTheJoinedText)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> args;
        std::string input;
        // The sources joined by hand, as the program is expected to join them.
        std::string windowText;
        // The expected messages without their last line break: the count, after a notice about
        // invalid bytes where there is one. Null leaves the messages unchecked.
        const char* words;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"one file", {{"a.txt", "b a b c a b"}}, {"a.txt"}, "", "b a b c a b", "words: 6"},
        {"standard input when no file is named", {}, {}, "The the THE\r\nend", "The the THE\r\nend", "words: 4"},
        {"- between files",
         {{"a.txt", "one two"}, {"c.txt", "three\r\n"}},
         {"a.txt", "-", "c.txt"},
         "two",
         "one two\r\ntwo\r\nthree\r\n",
         "words: 4"},
        {"a file without a final line break does not glue onto the next",
         {{"a.txt", "alpha"}, {"b.txt", "beta\n"}},
         {"a.txt", "b.txt"},
         "",
         "alpha\r\nbeta\n",
         "words: 2"},
        // Collation ignores the mark, so only a word's last spelling shows it.
        {"each source's byte-order mark is dropped, one inside a text kept",
         {{"a.txt", bom + "alpha"}, {"b.txt", "x " + bom + "y"}},
         {"a.txt", "-", "b.txt"},
         bom + "beta",
         "alpha\r\nbeta\r\nx " + bom + "y",
         "words: 4"},
        // Not FF FE at the start, which marks UTF-16LE.
        {"invalid UTF-8 is ranked by its bytes",
         {{"a.txt", "\xFF\xFD ok \xFF\xFD \xC3"}},
         {"a.txt"},
         "",
         "\xFF\xFD ok \xFF\xFD \xC3",
         "lexitally-rank: a.txt: 5 bytes not valid UTF-8, ranked as bytes; try --encoding=auto\nwords: 4"},
        {"an empty file still brings its line break",
         {{"a.txt", ""}, {"b.txt", "x"}},
         {"a.txt", "b.txt"},
         "",
         "\r\nx",
         "words: 2"},
        {"an empty text leaves the fresh window's table", {}, {}, "", "", "words: 0"},
        {"a text of a few megabytes through a pipe", {}, {"-"}, GeneratedText(400000), GeneratedText(400000), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of earlier cases stay in the folder; they do no harm, as the program reads just
        // the files it is given by name.
        for (const auto& [name, content] : c.files)
            Put(name, content);
        std::vector<std::string> args = c.args;
        // The count goes to standard error, so asking for it leaves the compared output alone. It
        // also shows that an option is accepted after file names.
        args.push_back("--words");
        const Outcome outcome = Run({.args = args, .input = c.input});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // EXPECT_EQ would print both texts on a failure, which for the last case means megabytes.
        EXPECT_TRUE(outcome.out == WindowSave(c.windowText)) << "output differs from the window's Save";
        if (c.words != nullptr) {
            EXPECT_EQ(outcome.err, std::string(c.words) + "\n");
        }
    }
}

// The results are spelled out here instead of taken from WindowSave, so a change that hits the
// window and the program alike still shows up. In "b a b c a b" the word b occurs three times, a
// twice and c once. Without --words nothing goes to standard error.
TEST_F(RankCommandLine, WritesTheWorkedExampleAndReadsRedirectedInput)
{
    const fs::path text = Put("a.txt", "b a b c a b");
    const Outcome outcome = Run({.inputFile = text});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out,
              "Word\t\tFrequency\t\tRank\r\n"
              "b\t\t3\t\t1\r\n"
              "a\t\t2\t\t2\r\n"
              "c\t\t1\t\t3\r\n");
    EXPECT_EQ(outcome.err, "");
}

TEST_F(RankCommandLine, OrdersTiesByTheChosenCollationLocale)
{
    // Swedish sorts "ä" after "z", the root collation beside "a"; ties are
    // listed in reverse collation order.
    struct Case {
        const char* environment;
        std::vector<std::string> args;
        const char* firstWord;
    };
    const Case cases[] = {
        {"C.UTF-8", {}, "z"},
        {"sv_SE.UTF-8", {}, "\xC3\xA4"},
        {"C.UTF-8", {"--locale", "sv_SE"}, "\xC3\xA4"},
        {"sv_SE.UTF-8", {"--locale=C"}, "z"},
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        // The locale of the environment is the user's regional format there,
        // which no variable sets.
        if (c.args.empty())
            continue;
#endif
        SCOPED_TRACE(std::string(c.environment) + (c.args.empty() ? "" : " " + c.args.back()));
        const Outcome outcome = Run({.args = c.args, .input = "z \xC3\xA4", .localeVariable = c.environment});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "Word\t\tFrequency\t\tRank\r\n" + std::string(c.firstWord) + "\t\t1\t\t1\r\n" +
                                   (c.firstWord == std::string("z") ? "\xC3\xA4" : "z") + "\t\t1\t\t2\r\n");
    }
}

TEST_F(RankCommandLine, OutputOptionReplacesTheFileInEverySpelling)
{
    Put("a.txt", "b a b c a b");
    const std::string expected = WindowSave("b a b c a b");
    const std::vector<std::vector<std::string>> spellings = {
        {"a.txt", "-o", "out.txt"},
        {"-oout.txt", "a.txt"},
        {"--output=out.txt", "a.txt"},
        {"--output", "out.txt", "a.txt"},
        {"-o", "first.txt", "a.txt", "-o", "out.txt"},
    };
    for (const std::vector<std::string>& args : spellings) {
        SCOPED_TRACE(args.front());
        Put("out.txt", std::string(5000, 'x'));
        const Outcome outcome = Run({.args = args});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(ReadFile(work_ / "out.txt"), expected);
        EXPECT_EQ(NamesIn(work_), (std::vector<std::string>{"a.txt", "out.txt"}));
    }
}

#ifdef _WIN32
// NUL, in any case, or standard output by "-", be it a file or a pipe, is
// written in place: nothing is made beside it. (Windows has no FIFOs, no
// /dev and no /proc; a socket cannot be a program's standard output.)
TEST_F(RankCommandLine, OutputToAStreamIsWrittenInPlace)
{
    using Capture = Invocation::Capture;
    struct Case {
        std::vector<std::string> args;
        Capture capture;
        bool toStandardOutput;  // else to NUL
    };
    const Case cases[] = {
        {{"-o", "-"}, Capture::File, true},
        {{"--output=-"}, Capture::Pipe, true},
        {{"-o", "file.txt", "-o", "-"}, Capture::File, true},
        {{"-o", "NUL"}, Capture::Pipe, false},
        {{"--output=nul"}, Capture::File, false},
        {{"-o", "\\\\.\\NUL"}, Capture::Pipe, false},
    };
    const std::string expected = WindowSave("b a b");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Outcome outcome = Run({.args = c.args, .input = "b a b", .capture = c.capture});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, c.toStandardOutput ? expected : "");
        EXPECT_EQ(NamesIn(work_), std::vector<std::string>{});
    }
    // A file named "-" is still there to be replaced under another name.
    const Outcome outcome = Run({.args = {"-o", "./-"}, .input = "b a b"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(ReadFile(work_ / "-"), expected);
}
#else
// A terminal, /dev/null, a FIFO, or the pipe or socket of standard output by
// one of its names is written in place: nothing is made beside it, and it
// stays what it was.
TEST_F(RankCommandLine, OutputToAStreamIsWrittenInPlace)
{
    using Capture = Invocation::Capture;
    struct Case {
        std::vector<std::string> args;
        Capture capture;
        bool toStandardOutput;  // else to the FIFO "fifo"
    };
    const Case cases[] = {
        {{"-o", "-"}, Capture::File, true},
        {{"--output=-"}, Capture::Pipe, true},
        {{"-o", "file.txt", "-o", "-"}, Capture::File, true},
        {{"-o", "/dev/stdout"}, Capture::Pipe, true},
        {{"-o", "/dev/fd/1"}, Capture::Pipe, true},
        {{"-o", "/proc/self/fd/1"}, Capture::Pipe, true},
        {{"-o", "/dev/stdout"}, Capture::Socket, true},
        {{"-o", "/proc/self/fd/1"}, Capture::Socket, true},
        {{"-o", "/dev/null"}, Capture::Pipe, false},
        {{"-o", "fifo"}, Capture::File, false},
        {{"--output", "link-to-fifo"}, Capture::Pipe, false},
    };
    const std::string expected = WindowSave("b a b");
    ASSERT_EQ(mkfifo((work_ / "fifo").c_str(), 0644), 0);
    fs::create_symlink("fifo", work_ / "link-to-fifo");
    const std::vector<std::string> names = {"fifo", "link-to-fifo"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        // Open before the program opens it, so that it never waits for a
        // reader; what it writes stays in the FIFO until read.
        const FileDescriptor fifo(open((work_ / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_TRUE(fifo.IsOpen());
        const Outcome outcome = Run({.args = c.args, .input = "b a b", .capture = c.capture});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, c.toStandardOutput ? expected : "");
        std::string fromFifo(4096, '\0');
        const ssize_t got = read(fifo.Get(), fromFifo.data(), fromFifo.size());
        fromFifo.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        EXPECT_EQ(fromFifo, c.args.back().ends_with("fifo") ? expected : "");
        EXPECT_EQ(NamesIn(work_), names);
        EXPECT_TRUE(fs::is_fifo(work_ / "fifo"));
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
    // Standard output into a regular file by `>>`, named: appended to, as
    // the shell opened it, not replaced.
    const fs::path log = root_ / "log.txt";
    WriteFile(log, "earlier\n");
    for (const char* name : {"/dev/stdout", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        const Outcome appended =
            Run({.args = {"-o", name}, .input = "b a b", .outputFile = log, .appendToOutputFile = true});
        EXPECT_EQ(appended.status, 0) << appended.err;
    }
    EXPECT_EQ(ReadFile(log), "earlier\n" + expected + expected);
    // A file named "-" is still there to be replaced under another name.
    const Outcome outcome = Run({.args = {"-o", "./-"}, .input = "b a b"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(ReadFile(work_ / "-"), expected);
}
#endif

// The results file is replaced only once the results are all written: while
// the text still comes through a pipe, the old one is there as it was. (The
// program cannot have ended then: the rest of its input, its end, comes
// after.)
TEST_F(RankCommandLine, KeepsTheOldOutputFileWhileTheTextStillComes)
{
    const std::string old = "results of an earlier run\r\n";
    Put("out.txt", old);
    std::string meanwhile;
    std::vector<std::string> namesMeanwhile;
    const Outcome outcome = Run({.args = {"-o", "out.txt"},
                                 .input = "b a b ",
                                 .whileRunning =
                                     [&](ProgramRun::ProcessId) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                         meanwhile = ReadFile(work_ / "out.txt");
                                     },
                                 .closeInputFirst = false});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(meanwhile, old);
    EXPECT_EQ(ReadFile(work_ / "out.txt"), WindowSave("b a b "));
    EXPECT_EQ(NamesIn(work_), std::vector<std::string>{"out.txt"});
}

TEST_F(RankCommandLine, FailsWithoutTouchingTheOutputFile)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
        bool readOnlyOutput = false;  // out.txt read-only (Windows)
    };
    const Case cases[] = {
        {{"a.txt", "-o", "missing/out.txt"}, "lexitally-rank: missing/out.txt: Invalid filename\n"},
        {{"a.txt", "-o", "folder"}, "lexitally-rank: folder: Access denied\n"},
        {{"a.txt", "-o", ""}, "lexitally-rank: '': Invalid filename\n"},
        {{"a.txt", "missing.txt", "-o", "out.txt"}, "lexitally-rank: missing.txt: " + NoSuchFile + "\n"},
#ifdef _WIN32
        {{"a.txt", "-o", "missing\\out.txt"}, "lexitally-rank: 'missing\\out.txt': Invalid filename\n"},
        {{"a.txt", "-o", "out.txt"}, "lexitally-rank: out.txt: Access denied\n", true},
        {{"folder", "-o", "out.txt"}, "lexitally-rank: folder: " + FolderRead + "\n"},
#else
        {{"a.txt", "-o", "/dev/full"}, "lexitally-rank: /dev/full: Disk Full\n"},
        {{"folder", "-o", "out.txt"}, "lexitally-rank: folder: Is a directory\n"},
#endif
    };
    Put("a.txt", "some words");
    fs::create_directory(work_ / "folder");
    const std::string old = "results of an earlier run\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Put("out.txt", old);
#ifdef _WIN32
        if (c.readOnlyOutput) {
            ASSERT_TRUE(SetFileAttributesW((work_ / "out.txt").c_str(), FILE_ATTRIBUTE_READONLY));
        }
#endif
        const Outcome outcome = Run({.args = c.args});
#ifdef _WIN32
        SetFileAttributesW((work_ / "out.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.message);
        EXPECT_EQ(ReadFile(work_ / "out.txt"), old);
        EXPECT_EQ(NamesIn(work_), (std::vector<std::string>{"a.txt", "folder", "out.txt"}));
        EXPECT_TRUE(fs::is_empty(work_ / "folder"));
    }
}

TEST_F(RankCommandLine, AnswersOptionsAndUsageErrorsWithTheirStatus)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // a prefix
        std::string err;
    };
    const Case cases[] = {
        {{"--version"}, 0, "Lexitally v2.0.4\n", ""},
        {{"--help"}, 0, "Usage: lexitally-rank [OPTION]... [FILE]...\n", ""},
        {{"a.txt", "-h", "--bogus"}, 0, "Usage: lexitally-rank", ""},
        {{"--bogus"}, 2, "", "lexitally-rank: unrecognized option '--bogus'\n" + Usage},
        {{"-x"}, 2, "", "lexitally-rank: invalid option -- 'x'\n" + Usage},
        {{"a.txt", "-o"}, 2, "", "lexitally-rank: option requires an argument -- 'o'\n" + Usage},
        {{"--locale"}, 2, "", "lexitally-rank: option '--locale' requires an argument\n" + Usage},
        {{"--words=yes"}, 2, "", "lexitally-rank: option '--words' doesn't allow an argument\n" + Usage},
        {{"nosuch.txt"}, 1, "", "lexitally-rank: nosuch.txt: " + NoSuchFile + "\n"},
        {{"--", "-o"}, 1, "", "lexitally-rank: -o: " + NoSuchFile + "\n"},
    };
    Put("a.txt", "words");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Outcome outcome = Run({.args = c.args, .input = "never read"});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_TRUE(outcome.out.starts_with(c.out)) << outcome.out;
        if (c.out.empty()) {
            EXPECT_EQ(outcome.out, "");
        }
        EXPECT_EQ(outcome.err, c.err);
    }
}

TEST_F(RankCommandLine, ReportsAStandardOutputThatRefusesTheResults)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that refuses every write, as /dev/full";
#endif
    for (const char* option : {"--words", "--version"}) {
        SCOPED_TRACE(option);
        const Outcome outcome = Run({.args = {option}, .input = "a b", .outputFile = fs::path("/dev/full")});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "lexitally-rank: standard output: Disk Full\n");
    }
}

// An environment whose locale ICU cannot use ranks by the root collation,
// and says so once.
TEST_F(RankCommandLine, PassesOverAnEnvironmentLocaleIcuCannotUse)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows takes the locale from the user's regional format, not from LC_ALL, LC_COLLATE or LANG";
#endif
    const std::string tooLong(200, 'a');
    const std::string shown = "'" + std::string(64, 'a') + "'... (200 bytes)";
    const std::string text = "z \xC3\xB6 a A";
    struct Case {
        std::string localeVariable;  // LC_ALL
        std::vector<std::string> environment;
        std::string message;
        const char* locale;  // of the ranking
    };
    const Case cases[] = {
        {"", {"LANG=" + tooLong}, "LANG: cannot use locale " + shown, "C"},
        {tooLong, {"LANG=sv_SE.UTF-8"}, "LC_ALL: cannot use locale " + shown, "C"},
        {"",
         {"LC_COLLATE=sv_SE" + tooLong, "LANG=sv_SE.UTF-8"},
         "LC_COLLATE: cannot use locale 'sv_SE" + std::string(59, 'a') + "'... (205 bytes)",
         "C"},
        {"", {"LC_COLLATE=sv_SE.UTF-8", "LANG=" + tooLong}, "", "sv_SE"},
        {"", {"LANG=sv_SE.UTF-8"}, "", "sv_SE"},
        {"", {"LANG=xx_YY"}, "", "C"},  // ICU takes it, for its root collation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome outcome =
            Run({.args = {"--words"}, .input = text, .localeVariable = c.localeVariable, .environment = c.environment});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err,
                  (c.message.empty() ? "" : "lexitally-rank: " + c.message + "; using the root collation\n") +
                      "words: 4\n");
        EXPECT_TRUE(outcome.out == WindowSave(text, c.locale)) << outcome.out;
    }
    // Swedish sorts "ö" after "z": the two rankings differ.
    EXPECT_NE(WindowSave(text, "C"), WindowSave(text, "sv_SE"));
}

// An unusable locale given as an option is a usage error with status 2, where one from the
// environment only brings a notice. Hence "xx_YY" is refused here though LANG may hold it.
TEST_F(RankCommandLine, RefusesALocaleIcuDoesNotKnow)
{
    const std::string old = "results of an earlier run\r\n";
    const std::string tooLong(200, 'a');
    const std::string unknown = "lexitally-rank: unknown locale ";
    // Starts with the quote that closes the locale's name, which the cases put in front of it.
    const std::string keywords = "' for '--locale': keywords (@key=value) and extensions (-u-, -x-) are not taken\n";
    const std::pair<std::string, std::string> cases[] = {
        {"xx_YY", unknown + "'xx_YY'\n"},
        {"../../etc", unknown + "'../../etc'\n"},
        {"de__DE", unknown + "'de__DE'\n"},
        {"de_DE\n\x1B[2J", unknown + "'de_DE'$'\\n\\033''[2J'\n"},
        {tooLong, unknown + "'" + std::string(64, 'a') + "'... (200 bytes)\n"},
        // Settings that would match words otherwise than the window does,
        // in either spelling.
        {"en-u-kn", "lexitally-rank: invalid argument 'en-u-kn" + keywords},
        {"en-US-u-ka-shifted", "lexitally-rank: invalid argument 'en-US-u-ka-shifted" + keywords},
        {"de-u-co-phonebk", "lexitally-rank: invalid argument 'de-u-co-phonebk" + keywords},
        {"en-x-mine", "lexitally-rank: invalid argument 'en-x-mine" + keywords},
        {"en@colNumeric=yes", "lexitally-rank: invalid argument 'en@colNumeric=yes" + keywords},
        {"en_US.UTF-8@colAlternate=shifted",
         "lexitally-rank: invalid argument 'en_US.UTF-8@colAlternate=shifted" + keywords},
        {"de@collation=phonebook", "lexitally-rank: invalid argument 'de@collation=phonebook" + keywords},
        {"en@colStrength=primary", "lexitally-rank: invalid argument 'en@colStrength=primary" + keywords},
    };
    for (const auto& [locale, firstLine] : cases) {
        SCOPED_TRACE(firstLine);
        const std::string message = firstLine + Usage;
        // A refusal must neither change a results file that exists nor create one that does not,
        // so each locale is tried both ways.
        for (const bool outputExists : {true, false}) {
            if (outputExists)
                Put("out.txt", old);
            const Outcome outcome = Run({.args = {"--locale", locale, "-o", "out.txt"}, .input = "some words"});
            EXPECT_EQ(outcome.status, 2);
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err, message);
            EXPECT_EQ(NamesIn(work_), outputExists ? std::vector<std::string>{"out.txt"} : std::vector<std::string>{});
            if (outputExists) {
                EXPECT_EQ(ReadFile(work_ / "out.txt"), old);
                // Clears the way for the second round, which expects an empty folder.
                fs::remove(work_ / "out.txt");
            }
        }
        // The spelling with an equals sign, and with results meant for standard output, has to be
        // refused alike.
        const Outcome outcome = Run({.args = {"--locale=" + locale}, .input = "some words"});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, message);
    }
    // Names ICU knows, in POSIX spelling too, rank as the window does in them.
    for (const char* locale : {"de_DE", "sv_SE", "tr_TR", "ja_JP", "en", "C", "POSIX", "root", "de_DE.UTF-8",
                               "de_DE@euro", "en-US", "sr_Latn_RS"}) {
        SCOPED_TRACE(locale);
        // The dotless i beside I, and an accented o beside a plain one and z, are letters that
        // Turkish and Swedish collation treat differently from the root collation.
        const Outcome outcome = Run({.args = {"--locale", locale}, .input = "z \xC3\xB6 Z o I \xC4\xB1"});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(outcome.out == WindowSave("z \xC3\xB6 Z o I \xC4\xB1", locale)) << outcome.out;
    }
}

// Names reach the terminal quoted as the shell would read them back, never
// with their control characters raw.
TEST_F(RankCommandLine, QuotesNamesInMessages)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
#ifdef _WIN32
    // Windows holds no control character in a name.
    const std::string& badName = InvalidName;
    const std::string badFolder = "Unknown Run-Time error : 123";
#else
    const std::string& badName = NoSuchFile;
    const std::string badFolder = "Invalid filename";
#endif
    const Case cases[] = {
        {{"a\nb.txt"}, 1, "lexitally-rank: 'a'$'\\n''b.txt': " + badName + "\n"},
        {{"\x1B]0;x\x07"}, 1, "lexitally-rank: $'\\033'']0;x'$'\\a': " + badName + "\n"},
        {{"my notes.txt"}, 1, "lexitally-rank: 'my notes.txt': " + NoSuchFile + "\n"},
        {{"it's"}, 1, "lexitally-rank: 'it'\\''s': " + NoSuchFile + "\n"},
        {{"caf\xC3\xA9.txt"}, 1, "lexitally-rank: caf\xC3\xA9.txt: " + NoSuchFile + "\n"},
#ifndef _WIN32
        // Windows' names are UTF-16: no argument holds bytes that are not UTF-8.
        {{"caf\xE9\xC2\x9B.txt"}, 1, "lexitally-rank: 'caf'$'\\351\\302\\233''.txt': " + NoSuchFile + "\n"},
#endif
        {{"a.txt", "-o", "no\x1B[1mdir/out.txt"},
         1,
         "lexitally-rank: 'no'$'\\033''[1mdir/out.txt': " + badFolder + "\n"},
        {{"--bo\x1Bgus"}, 2, "lexitally-rank: unrecognized option '--bo'$'\\033''gus'\n" + Usage},
        {{"-\x01"}, 2, "lexitally-rank: invalid option -- $'\\001'\n" + Usage},
    };
    Put("a.txt", "words");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const Outcome outcome = Run({.args = c.args});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(NamesIn(work_), std::vector<std::string>{"a.txt"});
    }
}

// Names in any script, outside the Basic Multilingual Plane too (a
// surrogate pair in Windows' UTF-16), are read, replaced and shown whole.
TEST_F(RankCommandLine, ReadsWritesAndShowsNamesInAnyScript)
{
    const std::string names[] = {
        "\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82",                  // Cyrillic
        "\xCE\xBA\xCE\xB5\xCE\xAF\xCE\xBC\xCE\xB5\xCE\xBD\xCE\xBF",  // Greek
        "\xE6\x96\x87\xE6\x9C\xAC",                                  // CJK
        "\xE0\xA4\xAA\xE0\xA4\xBE\xE0\xA4\xA0",                      // Devanagari
        "\xF0\x9D\x94\xB8\xF0\x9F\x98\x80",                          // outside the BMP
    };
    const std::string text = "b a b";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Put(name + ".txt", text);
        const std::string output = "\xE7\xB5\x90\xE6\x9E\x9C-" + name + ".txt";
        const fs::path outputPath = Put(output, "results of an earlier run\r\n");
        const Outcome written = Run({.args = {name + ".txt", "-o", output}});
        EXPECT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(written.err, "");
        EXPECT_EQ(ReadFile(outputPath), WindowSave(text));
        std::vector<std::string> expectedNames{name + ".txt", output};
        std::ranges::sort(expectedNames);
        EXPECT_EQ(NamesIn(work_), expectedNames);
        const Outcome missing = Run({.args = {name + "-missing.txt"}});
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.err, "lexitally-rank: " + name + "-missing.txt: " + NoSuchFile + "\n");
        for (const std::string& left : NamesIn(work_))
            fs::remove(work_ / Utf8Name(left));
    }
}

// ICU is loaded only for a text that needs it; a text of ASCII words in the
// root collation is ranked by its built-in classes (the latest spelling of a
// word is the one shown). The dynamic loader's
// report (LD_DEBUG) shows which libraries a run loaded.
TEST_F(RankCommandLine, LoadsIcuOnlyForTextsThatNeedIt)
{
#ifdef _WIN32
    GTEST_SKIP() << "it reads the libraries loaded from the report of glibc's loader (LD_DEBUG)";
#endif
    struct Case {
        std::vector<std::string> args;
        std::string input;
        bool needsIcu;
        std::string firstRow;
    };
    const Case cases[] = {
        {{}, "b a B, c-d!\r\n", false, "B\t\t2\t\t1"},
        {{}, "b a B caf\xC3\xA9", true, "B\t\t2\t\t1"},
        {{}, "b a B x\xFF", true, "B\t\t2\t\t1"},
        {{"--locale", "de_DE"}, "b a B", true, "B\t\t2\t\t1"},
        {{"--word-rule=unicode"}, "b a B", true, "B\t\t2\t\t1"},
        {{"--encoding=ISO-8859-1"}, "b a B", true, "B\t\t2\t\t1"},
    };
    const std::string captions = "Word\t\tFrequency\t\tRank\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + (c.args.empty() ? "" : " " + c.args.back()));
        const Outcome outcome = Run({.args = c.args, .input = c.input, .environment = {"LD_DEBUG=files"}});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out.substr(0, captions.size() + c.firstRow.size() + 2), captions + c.firstRow + "\r\n");
        EXPECT_EQ(outcome.err.find("libicui18n") != std::string::npos, c.needsIcu) << outcome.err;
    }
}

// Case is still ignored next to such a byte: x and X before C3 make one word of frequency 2, shown
// in the later spelling. The other four differ in the last byte alone and must not be merged.
TEST_F(RankCommandLine, KeepsWordsApartThatDifferInBytesThatAreNotUtf8)
{
    // Listed most frequent first, ties in reverse order of their bytes.
    const Outcome outcome = Run({.input = "x\xFF x\xFE x\x80 x\xE9 x\xC3 X\xC3\n"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out,
              "Word\t\tFrequency\t\tRank\r\n"
              "X\xC3\t\t2\t\t1\r\n"
              "x\xFF\t\t1\t\t2\r\n"
              "x\xFE\t\t1\t\t3\r\n"
              "x\xE9\t\t1\t\t4\r\n"
              "x\x80\t\t1\t\t5\r\n");
}

// A text in another encoding, named or detected, or marked by a byte-order
// mark, ranks exactly as the same text in UTF-8.
TEST_F(RankCommandLine, RanksTextsInAnyEncodingAsTheirUtf8)
{
    // The UTF-32 marks contain NUL bytes and so need their length. Taken as a plain literal, the
    // UTF-32LE mark would be cut to FF FE, which is the mark of UTF-16LE, and the UTF-32BE one
    // would be empty.
    const std::string marks[][2] = {{"UTF-16LE", "\xFF\xFE"},
                                    {"UTF-16BE", "\xFE\xFF"},
                                    {"UTF-32LE", std::string("\xFF\xFE\0\0", 4)},
                                    {"UTF-32BE", std::string("\0\0\xFE\xFF", 4)}};
    for (const encoded::Prose& prose : encoded::SampleProse()) {
        // The program's own ranking of the UTF-8 text is the reference for the other encodings of
        // the same prose.
        const Outcome expected = Run({.args = {Put("utf8.txt", prose.utf8).string()}});
        ASSERT_EQ(expected.status, 0);
        // The captions alone take 23 bytes; without real rows the comparisons below would prove
        // nothing.
        ASSERT_GT(expected.out.size(), 200U);
        for (const std::string_view encoding : prose.encodings) {
            SCOPED_TRACE(std::string(prose.name) + " in " + std::string(encoding));
            const std::string bytes = encoded::Encode(prose.utf8, encoding);
            Put("text.txt", bytes);
            const Outcome named = Run({.args = {"--encoding=" + std::string(encoding), "text.txt"}});
            EXPECT_EQ(named.status, 0);
            EXPECT_TRUE(named.out == expected.out);
            EXPECT_EQ(named.err, "");
            // Detection is tried just for the encodings the sample lists as detectable; for the
            // others the name has to be given.
            if (std::ranges::find(prose.detectable, encoding) != prose.detectable.end()) {
                const Outcome detected = Run({.args = {"--encoding", "auto"}, .input = bytes});
                EXPECT_EQ(detected.status, 0);
                EXPECT_TRUE(detected.out == expected.out) << detected.err;
                // Which name the detection reports is left open. What has to be right is the
                // ranking.
                EXPECT_TRUE(detected.err.starts_with("lexitally-rank: standard input: read as ")) << detected.err;
            }
        }
        // A byte-order mark is read without being asked, whatever is asked.
        for (const auto& [encoding, mark] : marks) {
            SCOPED_TRACE(std::string(prose.name) + " in " + encoding + " with its mark");
            Put("marked.txt", mark + encoded::Encode(prose.utf8, encoding));
            // The mark outranks even a wrong --encoding=koi8-r, and does so without a message;
            // auto alone reports what the file was read as.
            for (const std::vector<std::string>& options :
                 {std::vector<std::string>{}, {"--encoding=koi8-r"}, {"--encoding=auto"}}) {
                std::vector<std::string> args = options;
                args.push_back("marked.txt");
                const Outcome outcome = Run({.args = args});
                EXPECT_EQ(outcome.status, 0);
                EXPECT_TRUE(outcome.out == expected.out);
                EXPECT_EQ(outcome.err, options == std::vector<std::string>{"--encoding=auto"}
                                           ? "lexitally-rank: marked.txt: read as " + encoding + "\n"
                                           : "");
            }
        }
    }
}

// Bad bytes do not stop a ranking: the status stays 0 and a message counts them. An encoding that
// is unknown, empty or left out is a usage error and yields no results.
TEST_F(RankCommandLine, SaysWhatWasNotTextAndRefusesUnknownEncodings)
{
    struct Case {
        std::string what;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        std::string err;
    };
    const std::string header = "Word\t\tFrequency\t\tRank\r\n";
    // Traces worth knowing: five bytes of UTF-16LE are h, i and one byte left over, which is
    // counted as 1 and read as U+FFFD. In windows-1253 the byte FF stands for nothing, so "a\xFF
    // a\xFF" has 2 bad bytes but gives one word of frequency 2. The text with NUL bytes is built
    // with its length, or it would end after the h.
    const Case cases[] = {
        {"valid UTF-8 without the option says nothing",
         {},
         "caf\xC3\xA9 CAF\xC3\x89",
         0,
         header + "CAF\xC3\x89\t\t2\t\t1\r\n",
         ""},
        {"bytes that are not UTF-8 are ranked as today, and named",
         {},
         "x\xFF x\xFE x\xE9 X\xC3\n",
         0,
         header + "x\xFF\t\t1\t\t1\r\nx\xFE\t\t1\t\t2\r\nx\xE9\t\t1\t\t3\r\nX\xC3\t\t1\t\t4\r\n",
         "lexitally-rank: standard input: 4 bytes not valid UTF-8, ranked as bytes; try --encoding=auto\n"},
        {"a code page by an alias: one word in two cases",
         {"--encoding=cp1252"},
         "caf\xE9 CAF\xC9",
         0,
         header + "CAF\xC3\x89\t\t2\t\t1\r\n",
         ""},
        {"a byte the code page leaves out",
         {"--encoding=windows-1253"},
         "a\xFF a\xFF",
         0,
         header + "a\xEF\xBF\xBD\t\t2\t\t1\r\n",
         "lexitally-rank: standard input: 2 bytes not valid in windows-1253, read as U+FFFD\n"},
        {"UTF-16 with an odd number of bytes",
         {"--encoding=UTF-16LE"},
         std::string("h\0i\0!", 5),
         0,
         header + "hi\xEF\xBF\xBD\t\t1\t\t1\r\n",
         "lexitally-rank: standard input: 1 byte not valid in UTF-16LE, read as U+FFFD\n"},
        {"auto on valid UTF-8",
         {"--encoding=auto"},
         "a b a",
         0,
         header + "a\t\t2\t\t1\r\nb\t\t1\t\t2\r\n",
         "lexitally-rank: standard input: read as UTF-8\n"},
        {"an unknown encoding",
         {"--encoding=no-such", "-o", "out.txt"},
         "a",
         2,
         "",
         "lexitally-rank: unknown encoding 'no-such'\n" + Usage},
        {"an empty encoding",
         {"--encoding=", "-o", "out.txt"},
         "a",
         2,
         "",
         "lexitally-rank: unknown encoding ''\n" + Usage},
        {"no encoding",
         {"--encoding"},
         "a",
         2,
         "",
         "lexitally-rank: option '--encoding' requires an argument\n" + Usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Run({.args = c.args, .input = c.input});
        EXPECT_EQ(outcome.status, c.status);
        if (c.status == 0)
            EXPECT_EQ(outcome.out, c.out);
        else
            EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
        // The refused encodings name this file as their output, and it must not come into being.
        EXPECT_FALSE(fs::exists(work_ / "out.txt"));
    }
}

// Every format, byte for byte, to standard output and through -o; --top
// and --stop-words keep the ranking's order and ties and number the rows
// left 1, 2, 3, ...
TEST_F(RankCommandLine, WritesEachFormatWithTopAndStopWords)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> args;
        std::string expected;
    };
    // Ties list in reverse collation order: b 2, a 2, d 1, c 1.
    const std::string ties = "c a b d a b";
    // Stop words in several spellings, a comment, CR LF line ends; "café"
    // and "cafe" differ by an accent only.
    Put("stop.txt", "THE, Caf\xC3\xA9  # and not: cafe x\r\nOF\r\n# b\r\n");
    // A word and a comment across the 128 KiB blocks the list is read in.
    std::string longList(128 * 1024 - 2, ' ');
    // THE begins at offset 131070, so TH closes the first block of 131072 bytes and E opens the
    // second. The 131069 blanks after it put # at 262142, which makes the comment's x the first
    // byte of the third block. Reading that forgot its state between blocks would miss THE, or
    // would take x for a stop word.
    longList += "THE" + std::string(128 * 1024 - 3, ' ') + "# x\nOF b";
    Put("long-stop.txt", longList);
    // With stop.txt the spellings of the, of and the accented word go, which leaves x twice and
    // cafe and b once. b stays because it stands in a comment there; long-stop.txt does list it,
    // and keeps the accented word instead.
    const std::string accents = "the The caf\xC3\xA9 x cafe CAF\xC3\x89 of b x";
    // Rows are cut or filtered first and then numbered from 1. A --top of twenty nines is beyond
    // 64 bits and still accepted, as more rows than there are. In JSON each bad byte gives its own
    // U+FFFD: the cut-off E2 82 gives two, the surrogate ED A0 80 three; TSV keeps such bytes.
    // Without words the headings remain, or an empty JSON array.
    const Case cases[] = {
        {"tsv", "b a b c a b", {"--format=tsv"}, "word\tfrequency\trank\nb\t3\t1\na\t2\t2\nc\t1\t3\n"},
        {"csv", "b a b c a b", {"--format", "csv"}, "word,frequency,rank\r\nb,3,1\r\na,2,2\r\nc,1,3\r\n"},
        {"json",
         "b a b c a b",
         {"--format=json"},
         "[\n"
         "{\"word\":\"b\",\"frequency\":3,\"rank\":1},\n"
         "{\"word\":\"a\",\"frequency\":2,\"rank\":2},\n"
         "{\"word\":\"c\",\"frequency\":1,\"rank\":3}\n"
         "]\n"},
        {"grid, the last --format",
         "b a b c a b",
         {"--format=json", "--format=grid"},
         "Word\t\tFrequency\t\tRank\r\nb\t\t3\t\t1\r\na\t\t2\t\t2\r\nc\t\t1\t\t3\r\n"},
        {"non-ASCII words keep their bytes",
         "\xD0\xB4\xD0\xB0 \xC3\xA9t\xC3\xA9 \xD0\x94\xD0\x90",
         {"--format=csv"},
         "word,frequency,rank\r\n\xD0\x94\xD0\x90,2,1\r\n\xC3\xA9t\xC3\xA9,1,2\r\n"},
        {"json: each byte that is not UTF-8 becomes U+FFFD, controls escaped",
         "x\xFF x\xE2\x82 \xC3\xA9\x01 x\xED\xA0\x80",
         {"--format=json"},
         "[\n"
         "{\"word\":\"x\xEF\xBF\xBD\",\"frequency\":1,\"rank\":1},\n"
         "{\"word\":\"x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\",\"frequency\":1,\"rank\":2},\n"
         "{\"word\":\"x\xEF\xBF\xBD\xEF\xBF\xBD\",\"frequency\":1,\"rank\":3},\n"
         "{\"word\":\"\xC3\xA9\\u0001\",\"frequency\":1,\"rank\":4}\n"
         "]\n"},
        {"tsv keeps bytes that are not UTF-8", "x\xFF x\xFF", {"--format=tsv"}, "word\tfrequency\trank\nx\xFF\t2\t1\n"},
        {"--top cuts inside a tie", ties, {"--top=1", "--format=tsv"}, "word\tfrequency\trank\nb\t2\t1\n"},
        {"--top cuts between ties",
         ties,
         {"--top", "3", "--format=tsv"},
         "word\tfrequency\trank\nb\t2\t1\na\t2\t2\nd\t1\t3\n"},
        {"--top beyond the words",
         ties,
         {"--top=99999999999999999999", "--format=tsv"},
         "word\tfrequency\trank\nb\t2\t1\na\t2\t2\nd\t1\t3\nc\t1\t4\n"},
        {"--top in the grid", ties, {"--top=2"}, "Word\t\tFrequency\t\tRank\r\nb\t\t2\t\t1\r\na\t\t2\t\t2\r\n"},
        {"stop words match across case, not across accents",
         accents,
         {"--stop-words=stop.txt", "--format=tsv"},
         "word\tfrequency\trank\nx\t2\t1\ncafe\t1\t2\nb\t1\t3\n"},
        {"stop words, then the top",
         accents,
         {"--stop-words", "stop.txt", "--top=2", "--format=csv"},
         "word,frequency,rank\r\nx,2,1\r\ncafe,1,2\r\n"},
        {"stop words read in blocks",
         accents,
         {"--stop-words=long-stop.txt", "--format=tsv"},
         "word\tfrequency\trank\nx\t2\t1\nCAF\xC3\x89\t2\t2\ncafe\t1\t3\n"},
        {"stop words in the grid",
         accents,
         {"--stop-words=stop.txt"},
         "Word\t\tFrequency\t\tRank\r\nx\t\t2\t\t1\r\ncafe\t\t1\t\t2\r\nb\t\t1\t\t3\r\n"},
        {"no word left: tsv", "the THE of", {"--stop-words=stop.txt", "--format=tsv"}, "word\tfrequency\trank\n"},
        {"no word left: grid", "the THE of", {"--stop-words=stop.txt"}, "Word\t\tFrequency\t\tRank\r\n"},
        {"no word: csv", ", . ;", {"--format=csv"}, "word,frequency,rank\r\n"},
        {"empty text: json", "", {"--format=json"}, "[\n]\n"},
        {"empty text: tsv", "", {"--format=tsv", "--top=5"}, "word\tfrequency\trank\n"},
        {"empty text: csv", "", {"--format=csv"}, "word,frequency,rank\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome toStandardOutput = Run({.args = c.args, .input = c.text});
        EXPECT_EQ(toStandardOutput.status, 0) << toStandardOutput.err;
        // Bytes that are not UTF-8 are named, and ranked all the same.
        if (Utf8Validator::IsValid(c.text, true))
            EXPECT_EQ(toStandardOutput.err, "");
        else
            EXPECT_TRUE(toStandardOutput.err.starts_with("lexitally-rank: standard input: ") &&
                        toStandardOutput.err.ends_with(" not valid UTF-8, ranked as bytes; try --encoding=auto\n"))
                << toStandardOutput.err;
        EXPECT_EQ(toStandardOutput.out, c.expected);

        // The run is repeated through -o over an existing file: the bytes must match those on
        // standard output, with no trace of the earlier content.
        Put("out.txt", "results of an earlier run\r\n");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "out.txt"});
        const Outcome toFile = Run({.args = args, .input = c.text});
        EXPECT_EQ(toFile.status, 0) << toFile.err;
        EXPECT_EQ(toFile.out, "");
        EXPECT_EQ(ReadFile(work_ / "out.txt"), c.expected);
        // The two stop-word lists belong to the folder; beyond the results nothing may be added.
        EXPECT_EQ(NamesIn(work_), (std::vector<std::string>{"long-stop.txt", "out.txt", "stop.txt"}));
    }
}

TEST_F(RankCommandLine, RanksUnicodeWordsPhrasesAndFrequentWordsOnly)
{
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    Put("a.txt", "Don't \xE2\x80\x9Cstop\xE2\x80\x9D: don't stop!\r\nthe e-mail");
    Put("b.txt", "Stop the stop the");
    Put("stop.txt", "THE # and not stop\n");
    // The classic rule splits Don't into Don and t but keeps the curly quotes and the final ! on
    // stop; the unicode rule gives don't and stop, twice each. Phrases cross the line break inside
    // a file: "stop the" comes once from a.txt and twice from b.txt, hence 3. With "the" as a stop
    // word, phrases containing it go, and its neighbours are not joined into "stop e".
    // --min-count=2 counts over both files: stop 4, the 3, don't 2.
    const Case cases[] = {
        {{"--format=tsv", "a.txt"},
         "word\tfrequency\trank\nt\t2\t1\ndon\t2\t2\nthe\t1\t3\nstop!\t1\t4\nmail\t1\t5\ne\t1\t6\n"
         "\xE2\x80\x9Cstop\xE2\x80\x9D\t1\t7\n"},
        {{"--format=tsv", "--word-rule=unicode", "a.txt"},
         "word\tfrequency\trank\nstop\t2\t1\ndon't\t2\t2\nthe\t1\t3\nmail\t1\t4\ne\t1\t5\n"},
        // No "mail Stop": a phrase stays within its file.
        {{"--format=tsv", "--word-rule=unicode", "--ngrams=2", "a.txt", "b.txt"},
         "word\tfrequency\trank\nstop the\t3\t1\ndon't stop\t2\t2\nthe stop\t1\t3\nthe e\t1\t4\n"
         "stop don't\t1\t5\ne mail\t1\t6\n"},
        {{"--format=tsv", "--word-rule=unicode", "--ngrams=2", "--stop-words=stop.txt", "a.txt", "b.txt"},
         "word\tfrequency\trank\ndon't stop\t2\t1\nstop don't\t1\t2\ne mail\t1\t3\n"},
        {{"--format=tsv", "--word-rule=unicode", "--min-count=2", "a.txt", "b.txt"},
         "word\tfrequency\trank\nstop\t4\t1\nthe\t3\t2\ndon't\t2\t3\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run({.args = c.args});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, c.expected) << c.args.back();
    }
}

// The text has three words; neither the stop word nor the single row that --top leaves may lower
// the count.
TEST_F(RankCommandLine, StopWordsLeaveTheWordCountOfTheWholeText)
{
    Put("stop.txt", "the");
    const Outcome outcome = Run({.args = {"--stop-words=stop.txt", "--top=1", "--words"}, .input = "the a b"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "words: 3\n");
}

// What a spreadsheet or a script reads back from each format: the same rows
// as the grid, read with Python's csv and json modules and a split at TABs.
// The words that JSON cannot carry read back as U+FFFD per byte.
TEST_F(RankCommandLine, FormatsReadBackAsTheGridsRows)
{
#ifdef _WIN32
    GTEST_SKIP() << "it reads the formats back with the system's python3, which a Windows system may well not have";
#endif
    const std::string text =
        GeneratedText(20000) + " x\xFF \xC3\xA9\x01y \x7F caf\xC3\xA9 na\xC3\xAFve \xF0\x9F\x98\x80 z\xE2\x82";
    const fs::path textFile = Put("text.txt", text);
    for (const char* format : {"grid", "tsv", "csv", "json"}) {
        const Outcome outcome =
            Run({.args = {"--format=" + std::string(format), "-o", std::string(format) + ".out", textFile.string()}});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
    }
    const std::string script = R"(
import csv, json, re, sys
def read(name):
    return open(name, encoding='utf-8', errors='surrogateescape', newline='').read()
grid = read('grid.out')
assert grid.endswith('\r\n')
lines = [line.split('\t\t') for line in grid[:-2].split('\r\n')]
assert lines[0] == ['Word', 'Frequency', 'Rank'], lines[0]
rows = lines[1:]
header = ['word', 'frequency', 'rank']
tsv = read('tsv.out')
assert tsv.endswith('\n')
assert [line.split('\t') for line in tsv[:-1].split('\n')] == [header] + rows, 'tsv'
with open('csv.out', encoding='utf-8', errors='surrogateescape', newline='') as f:
    assert list(csv.reader(f)) == [header] + rows, 'csv'
with open('json.out', encoding='utf-8') as f:
    objects = json.load(f)
replaced = [[re.sub('[\udc80-\udcff]', '\ufffd', w), int(n), int(r)] for w, n, r in rows]
assert [[o['word'], o['frequency'], o['rank']] for o in objects] == replaced, 'json'
assert all(list(o) == header for o in objects)
print(len(rows))
)";
    testfiles::WriteFile(root_ / "check.py", script);
    const std::string command = "cd '" + work_.string() + "' && python3 ../check.py 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        printed += buffer;
    EXPECT_EQ(pclose(pipe), 0) << printed;
    // Thousands of rows, the last ones with the odd words.
    EXPECT_GT(std::atoi(printed.c_str()), 1000) << printed;
}

TEST_F(RankCommandLine, RefusesBadOptionValuesAndStopWordsWithoutWriting)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string badTop = "' for '--top': not a positive whole number\n" + Usage;
    const std::string tooLarge = "larger than 64 MiB, the most a stop-word list may hold\n";
    const fs::path tooLargeFile = root_ / "large.txt";  // holes, read as NUL bytes
    WriteFile(tooLargeFile, "the");
    fs::resize_file(tooLargeFile, 64 * 1024 * 1024 + 1);
    const std::string bothFromStandardInput =
        "lexitally-rank: '--stop-words' and the text cannot both come from standard input\n" + Usage;
    const Case cases[] = {
        {{"--format=xml"},
         2,
         "lexitally-rank: invalid argument 'xml' for '--format': not one of grid, tsv, csv, json\n" + Usage},
        {{"--format="},
         2,
         "lexitally-rank: invalid argument '' for '--format': not one of grid, tsv, csv, json\n" + Usage},
        {{"--format=JSON"},
         2,
         "lexitally-rank: invalid argument 'JSON' for '--format': not one of grid, tsv, csv, json\n" + Usage},
        {{"--top=0"}, 2, "lexitally-rank: invalid argument '0" + badTop},
        {{"--top=-1"}, 2, "lexitally-rank: invalid argument '-1" + badTop},
        {{"--top", "-1"}, 2, "lexitally-rank: invalid argument '-1" + badTop},
        {{"--top=abc"}, 2, "lexitally-rank: invalid argument 'abc" + badTop},
        {{"--top="}, 2, "lexitally-rank: invalid argument '" + badTop},
        {{"--top=+3"}, 2, "lexitally-rank: invalid argument '+3" + badTop},
        {{"--top=1.5"}, 2, "lexitally-rank: invalid argument '1.5" + badTop},
        {{"--top"}, 2, "lexitally-rank: option '--top' requires an argument\n" + Usage},
        {{"--word-rule=icu"},
         2,
         "lexitally-rank: invalid argument 'icu' for '--word-rule': not one of classic, unicode\n" + Usage},
        {{"--word-rule"}, 2, "lexitally-rank: option '--word-rule' requires an argument\n" + Usage},
        {{"--ngrams=0"},
         2,
         "lexitally-rank: invalid argument '0' for '--ngrams': not a whole number from 1 to 9\n" + Usage},
        {{"--ngrams=10"},
         2,
         "lexitally-rank: invalid argument '10' for '--ngrams': not a whole number from 1 to 9\n" + Usage},
        {{"--ngrams", "02"},
         2,
         "lexitally-rank: invalid argument '02' for '--ngrams': not a whole number from 1 to 9\n" + Usage},
        {{"--min-count=0"},
         2,
         "lexitally-rank: invalid argument '0' for '--min-count': not a positive whole number\n" + Usage},
        {{"--min-count=-2"},
         2,
         "lexitally-rank: invalid argument '-2' for '--min-count': not a positive whole number\n" + Usage},
        {{"--stop-words=-"}, 2, bothFromStandardInput},
        {{"--stop-words=missing.txt"}, 1, "lexitally-rank: missing.txt: " + NoSuchFile + "\n"},
        {{"--stop-words=no such.txt", "--format=json"}, 1, "lexitally-rank: 'no such.txt': " + NoSuchFile + "\n"},
#ifdef _WIN32
        // Its name as a relative one, which the program shows bare.
        {{"--stop-words", "../large.txt"}, 1, "lexitally-rank: ../large.txt: " + tooLarge},
        {{"--stop-words", "folder"}, 1, "lexitally-rank: folder: " + FolderRead + "\n"},
#else
        {{"--stop-words=/dev/stdin"}, 2, bothFromStandardInput},
        {{"--stop-words=/dev/fd/0", "-"}, 2, bothFromStandardInput},
        {{"--stop-words", "/proc/self/fd/0"}, 2, bothFromStandardInput},
        {{"--stop-words=-", "/dev/stdin"}, 2, bothFromStandardInput},
        {{"--stop-words=/dev/zero"}, 1, "lexitally-rank: /dev/zero: " + tooLarge},
        {{"--stop-words", tooLargeFile.string()}, 1, "lexitally-rank: " + tooLargeFile.string() + ": " + tooLarge},
        {{"--stop-words", "folder"}, 1, "lexitally-rank: folder: Is a directory\n"},
#endif
    };
    fs::create_directory(work_ / "folder");
    const std::string old = "results of an earlier run\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        Put("out.txt", old);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"-o", "out.txt"});
        const Outcome outcome = Run({.args = args, .input = "some words"});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(ReadFile(work_ / "out.txt"), old);
        EXPECT_EQ(NamesIn(work_), (std::vector<std::string>{"folder", "out.txt"}));
        // To standard output: nothing either.
        const Outcome unwritten = Run({.args = c.args, .input = "some words"});
        EXPECT_EQ(unwritten.status, c.status);
        EXPECT_EQ(unwritten.out, "");
    }
}

// The rest checks POSIX mechanisms that Windows has no counterpart of: other
// users and their links in a shared sticky folder, signals (Ctrl+C on
// Windows' console has a test of its own, tests/windows/interrupt-check.py),
// inotify, and the file size limit with its SIGXFSZ.
#ifndef _WIN32
// lexitally-rank -o as a user of a folder that everybody may write to, with
// the sticky bit (as /tmp), where another user planted a symbolic link.
TEST_F(RankCommandLine, OutputThroughAnotherUsersLinkInASharedFolderIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as other users";
    constexpr uid_t UserA = 1001;
    constexpr uid_t UserB = 1002;
    struct Case {
        const char* what;
        std::optional<uid_t> user;  // none: root
        uid_t linkOwner;
        const char* target;
        int status;
        std::string err;
    };
    const std::string denied = "lexitally-rank: shared/out.txt: Access denied\n";
    const Case cases[] = {
        {"a user, another user's link to the user's file", UserA, UserB, "a-home/data.txt", 1, denied},
        {"root, another user's link to root's file", std::nullopt, UserB, "root-only/victim.conf", 1, denied},
        {"a user, the user's own link", UserA, UserA, "a-home/data.txt", 0, ""},
    };
    Put("a.txt", "b a b");
    const std::string old = "results of an earlier run\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directory(work_ / "a-home");
        fs::create_directory(work_ / "root-only");
        fs::create_directory(work_ / "shared");
        Put("a-home/data.txt", old);
        Put("root-only/victim.conf", old);
        ASSERT_EQ(chown((work_ / "a-home").c_str(), UserA, UserA), 0);
        ASSERT_EQ(chown((work_ / "a-home" / "data.txt").c_str(), UserA, UserA), 0);
        ASSERT_EQ(chmod((work_ / "root-only").c_str(), 0700), 0);
        ASSERT_EQ(chmod((work_ / "root-only" / "victim.conf").c_str(), 0600), 0);
        ASSERT_EQ(chmod((work_ / "shared").c_str(), 01777), 0);
        fs::create_symlink(work_ / c.target, work_ / "shared" / "out.txt");
        ASSERT_EQ(lchown((work_ / "shared" / "out.txt").c_str(), c.linkOwner, c.linkOwner), 0);

        const Outcome outcome = Run({.args = {"a.txt", "-o", "shared/out.txt"}, .user = c.user});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(ReadFile(work_ / c.target), c.status == 0 ? WindowSave("b a b") : old);
        EXPECT_EQ(fs::read_symlink(work_ / "shared" / "out.txt"), work_ / c.target);
        EXPECT_EQ(NamesIn(work_ / "shared"), std::vector<std::string>{"out.txt"});
        EXPECT_EQ(NamesIn(work_ / "a-home"), std::vector<std::string>{"data.txt"});
        EXPECT_EQ(NamesIn(work_ / "root-only"), std::vector<std::string>{"victim.conf"});
        for (const char* folder : {"a-home", "root-only", "shared"})
            fs::remove_all(work_ / folder);
    }
}

// Waits up to 20 seconds for a name starting with `prefix` to be made in the
// folder that `watch` (an inotify descriptor) watches.
bool WaitForNewName(int watch, const std::string& prefix)
{
    // Events arrive packed one behind the other, each a header with a name of varying length. The
    // alignment is needed to read the buffer's start as a header.
    alignas(inotify_event) char events[64 * 1024];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{watch, POLLIN, 0};
        // Waiting in steps of 100 ms brings the loop back to its deadline even if nothing happens
        // in the folder. A wait that times out or is interrupted is simply repeated.
        if (poll(&ready, 1, 100) <= 0)
            continue;
        const ssize_t length = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // len covers the name and the NUL bytes that pad it, so this step lands on the next
            // header. Below, the name is taken up to its first NUL; len is 0 for an event without
            // a name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len > 0 && std::string(event->name).starts_with(prefix))
                return true;
        }
    }
    return false;
}

// Enough distinct words for results of some megabytes, which take a while
// to write.
std::string ManyDistinctWords()
{
    // "w0 " to "w599999 " come to 4688890 bytes. No word repeats, so each of the 600000 gets a row
    // of its own.
    std::string words;
    for (int i = 0; i < 600000; ++i)
        words += "w" + std::to_string(i) + " ";
    return words;
}

// No core file of a signal that dumps one lands among the files checked.
class NoCoreDumps {
public:
    // A child process inherits the limits of the one that starts it, so lowering this one in the
    // test reaches the program too.
    NoCoreDumps()
    {
        getrlimit(RLIMIT_CORE, &saved_);
        rlimit none = saved_;
        // Only the soft limit is lowered: without root a lowered hard limit could not be raised
        // again by the destructor.
        none.rlim_cur = 0;
        setrlimit(RLIMIT_CORE, &none);
    }
    ~NoCoreDumps() { setrlimit(RLIMIT_CORE, &saved_); }
    // A copy would put the limit back a second time, at the end of its own life.
    NoCoreDumps(const NoCoreDumps&) = delete;
    NoCoreDumps& operator=(const NoCoreDumps&) = delete;

private:
    rlimit saved_{};
};

// A signal that ends the program while the text still comes through a pipe,
// or the moment the results file has been made under its temporary name:
// the old file stays, nothing else is left, and the status says which
// signal ended it.
TEST_F(RankCommandLine, InterruptedOutputLeavesNothingBehind)
{
    // Has to live as long as the loop: SIGQUIT, SIGXFSZ and SIGABRT among the signals below dump
    // core by default, and the file could land in the program's current folder, which is the one
    // checked.
    const NoCoreDumps noCoreDumps;
    const std::string manyWords = ManyDistinctWords();
    const std::string old = "results of an earlier run\r\n";
    for (const int signalNumber :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXFSZ, SIGABRT, SIGRTMIN + 1}) {
        for (const bool whileWriting : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(signalNumber)) + (whileWriting ? " while writing" : " while reading"));
            Put("out.txt", old);
            const FileDescriptor watch(inotify_init1(IN_CLOEXEC));
            // The watch is in place before the program starts, so the moment the temporary file
            // appears cannot be missed. Each round makes a new one and sees no events of the round
            // before.
            ASSERT_GE(inotify_add_watch(watch.Get(), work_.c_str(), IN_CREATE), 0);
            // Set by the hook, which Run calls before it returns. If the temporary name never
            // appears or the signal cannot be sent, it stays false and the test stops at the
            // assertion instead of judging an uninterrupted run.
            bool signalled = false;
            Invocation call{.args = {"-o", "out.txt"}};
            if (whileWriting) {
                call.input = manyWords;
                call.whileRunning = [&](pid_t pid) {
                    // The order matters: the signal goes out only after the new name has been
                    // seen. The megabytes of results keep the program writing long enough for it
                    // to arrive before the file is finished.
                    signalled = WaitForNewName(watch.Get(), ".out.txt.lexitally-") && kill(pid, signalNumber) == 0;
                };
            } else {
                // With the pipe left open behind these words, the program waits for more text, and
                // the signal meets it before there is anything to write.
                call.input = "words that come ";
                call.closeInputFirst = false;
                call.whileRunning = [&](pid_t pid) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // it waits for the rest
                    signalled = kill(pid, signalNumber) == 0;
                };
            }
            const Outcome outcome = Run(call);
            ASSERT_TRUE(signalled);
            // The program must end by the very signal it was sent, so that a shell or script sees
            // the interruption; cleaning up and then exiting with a status of its own would fail
            // here.
            EXPECT_EQ(outcome.signal, signalNumber) << "status " << outcome.status << ": " << outcome.err;
            EXPECT_EQ(outcome.err, "");
            EXPECT_EQ(ReadFile(work_ / "out.txt"), old);
            EXPECT_EQ(NamesIn(work_), std::vector<std::string>{"out.txt"});
            for (const std::string& name : NamesIn(work_))
                fs::remove(work_ / name);  // whatever a failure left, out of the next case's way
        }
    }
}

// Past a file size limit (ulimit -f) SIGXFSZ ends the program as any other
// signal; where it is ignored, the write fails and says so. Either way the
// old file stays and nothing else is left.
TEST_F(RankCommandLine, OutputPastTheFileSizeLimitLeavesNothingBehind)
{
    const NoCoreDumps noCoreDumps;
    Put("text.txt", ManyDistinctWords());
    const std::string old = "results of an earlier run\r\n";
    struct Case {
        const char* shellSetUp;
        int status;
        int signal;
        std::string err;
    };
    const Case cases[] = {
        {"ulimit -f 100", 128 + SIGXFSZ, SIGXFSZ, ""},
        {"trap '' XFSZ; ulimit -f 100", 1, 0, "lexitally-rank: out.txt: Disk Full\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shellSetUp);
        Put("out.txt", old);
        const Outcome outcome = Run({.args = {"-o", "out.txt", "text.txt"}, .shellSetUp = c.shellSetUp});
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_EQ(outcome.signal, c.signal);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(ReadFile(work_ / "out.txt"), old);
        EXPECT_EQ(NamesIn(work_), (std::vector<std::string>{"out.txt", "text.txt"}));
        fs::remove_all(work_ / "out.txt");
    }
}

#endif  // !_WIN32

}  // namespace
}  // namespace lexitally
