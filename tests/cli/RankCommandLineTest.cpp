// lexitally-rank as a user runs it: the built program in a process of its
// own, in a temporary folder, its output compared byte for byte with what the
// window's Save writes after ranking the same text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Collator.h"
#include "FakeWindow.h"
#include "RankingRun.h"
#include "SaveGridToFile.h"
#include "TestFiles.h"

namespace lexitally {
namespace {

namespace fs = std::filesystem;
using testfiles::NamesIn;
using testfiles::ReadFile;
using testfiles::WriteFile;

const std::string Usage = "Try 'lexitally-rank --help' for more information.\n";

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

struct Invocation {
    std::vector<std::string> args{};
    std::string input{};                   // sent through a pipe to standard input
    std::optional<fs::path> inputFile{};   // or standard input redirected from this file
    std::optional<fs::path> outputFile{};  // standard output into this file instead of a capture
    std::string localeVariable = "C.UTF-8";
    std::vector<std::string> environment{};  // more NAME=VALUE entries
};

class RankCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = testfiles::NewTempFolder("lexitally-cli");
        ASSERT_FALSE(root_.empty());
        work_ = root_ / "work";
        fs::create_directory(work_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path Put(const std::string& name, const std::string& content)
    {
        WriteFile(work_ / name, content);
        return work_ / name;
    }

    // Runs lexitally-rank in the work folder, with only LC_ALL set.
    Outcome Run(const Invocation& call)
    {
        const fs::path outPath = call.outputFile.value_or(root_ / "stdout");
        const fs::path errPath = root_ / "stderr";
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            ADD_FAILURE() << "pipe: " << errno;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (call.inputFile)
            posix_spawn_file_actions_addopen(&actions, 0, call.inputFile->c_str(), O_RDONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, work_.c_str());
        // The test ignores SIGPIPE (see below); the program gets the default.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

        std::vector<std::string> argStrings{"lexitally-rank"};
        argStrings.insert(argStrings.end(), call.args.begin(), call.args.end());
        std::vector<char*> argv;
        for (std::string& arg : argStrings)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = call.environment;
        variables.push_back("LC_ALL=" + call.localeVariable);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, LEXITALLY_RANK_PATH, &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(pipeFds[0]);
        if (spawned != 0) {
            close(pipeFds[1]);
            ADD_FAILURE() << "cannot start " << LEXITALLY_RANK_PATH << ": " << spawned;
            return {};
        }
        // A program that stops early leaves the rest unread: EPIPE, not death.
        signal(SIGPIPE, SIG_IGN);
        std::string_view pending = call.input;
        while (!pending.empty()) {
            const ssize_t written = write(pipeFds[1], pending.data(), pending.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            pending.remove_prefix(static_cast<std::size_t>(written));
        }
        close(pipeFds[1]);

        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        Outcome outcome;
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.out = call.outputFile ? std::string() : ReadFile(outPath);
        outcome.err = ReadFile(errPath);
        return outcome;
    }

    // What Save writes after "Rank!" on `text` in a fresh window.
    std::string WindowSave(const std::string& text, const char* locale = "C.UTF-8")
    {
        fakes::FakeWindow window;
        window.text = text;
        const Collator collator(locale);
        RankingRun run(window, collator);
        run.Button5Click();
        const fs::path saved = root_ / "window-save.txt";
        SaveGridToFile(window.table, saved.string());
        std::string bytes = ReadFile(saved);
        fs::remove(saved);
        return bytes;
    }

    fs::path root_;
    fs::path work_;
};

// Words of mixed case and script, some with punctuation around them: a text
// of a few megabytes whose results run past the writer's 64 KiB pieces.
std::string GeneratedText(std::size_t words)
{
    const std::vector<std::string> syllables = {"ka", "Lo", "mi", "TRE", "\xD0\xB4\xD0\xB0", "\xD0\x9D\xD0\xB5",
                                                "su", "\xC3\xA9t", "von", "x!"};
    const std::vector<std::string> gaps = {" ", " ", " ", ", ", ".\r\n", " - ", "\t", "'"};
    std::mt19937 random(20240611);
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
        const std::size_t length = 1 + random() % 4;
        for (std::size_t k = 0; k < length; ++k)
            text += syllables[random() % syllables.size()];
        text += gaps[random() % gaps.size()];
    }
    return text;
}

TEST_F(RankCommandLine, WritesWhatTheWindowSavesForTheJoinedText)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> args;
        std::string input;
        std::string windowText;
        const char* words;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"one file", {{"a.txt", "b a b c a b"}}, {"a.txt"}, "", "b a b c a b", "words: 6"},
        {"standard input when no file is named", {}, {}, "The the THE\r\nend", "The the THE\r\nend", "words: 4"},
        {"- between files", {{"a.txt", "one two"}, {"c.txt", "three\r\n"}}, {"a.txt", "-", "c.txt"}, "two",
         "one two\r\ntwo\r\nthree\r\n", "words: 4"},
        {"a file without a final line break does not glue onto the next", {{"a.txt", "alpha"}, {"b.txt", "beta\n"}},
         {"a.txt", "b.txt"}, "", "alpha\r\nbeta\n", "words: 2"},
        // Collation ignores the mark, so only a word's last spelling shows it.
        {"each source's byte-order mark is dropped, one inside a text kept",
         {{"a.txt", bom + "alpha"}, {"b.txt", "x " + bom + "y"}}, {"a.txt", "-", "b.txt"}, bom + "beta",
         "alpha\r\nbeta\r\nx " + bom + "y", "words: 4"},
        {"invalid UTF-8 is ranked by its bytes", {{"a.txt", "\xFF\xFE ok \xFF\xFE \xC3"}}, {"a.txt"}, "",
         "\xFF\xFE ok \xFF\xFE \xC3", "words: 4"},
        {"an empty file still brings its line break", {{"a.txt", ""}, {"b.txt", "x"}}, {"a.txt", "b.txt"}, "",
         "\r\nx", "words: 2"},
        {"an empty text leaves the fresh window's table", {}, {}, "", "", "words: 0"},
        {"a text of a few megabytes through a pipe", {}, {"-"}, GeneratedText(400000), GeneratedText(400000),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, content] : c.files)
            Put(name, content);
        std::vector<std::string> args = c.args;
        args.push_back("--words");
        const Outcome outcome = Run({.args = args, .input = c.input});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(outcome.out == WindowSave(c.windowText)) << "output differs from the window's Save";
        if (c.words != nullptr) {
            EXPECT_EQ(outcome.err, std::string(c.words) + "\n");
        }
    }
}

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

TEST_F(RankCommandLine, FailsWithoutTouchingTheOutputFile)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"a.txt", "-o", "missing/out.txt"}, "lexitally-rank: missing/out.txt: Invalid filename\n"},
        {{"a.txt", "-o", "folder"}, "lexitally-rank: folder: Access denied\n"},
        {{"a.txt", "-o", ""}, "lexitally-rank: : Invalid filename\n"},
        {{"a.txt", "missing.txt", "-o", "out.txt"}, "lexitally-rank: missing.txt: No such file or directory\n"},
        {{"folder", "-o", "out.txt"}, "lexitally-rank: folder: Is a directory\n"},
    };
    Put("a.txt", "some words");
    fs::create_directory(work_ / "folder");
    const std::string old = "results of an earlier run\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Put("out.txt", old);
        const Outcome outcome = Run({.args = c.args});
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
        {{"nosuch.txt"}, 1, "", "lexitally-rank: nosuch.txt: No such file or directory\n"},
        {{"--", "-o"}, 1, "", "lexitally-rank: -o: No such file or directory\n"},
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
    for (const char* option : {"--words", "--version"}) {
        SCOPED_TRACE(option);
        const Outcome outcome = Run({.args = {option}, .input = "a b", .outputFile = fs::path("/dev/full")});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "lexitally-rank: standard output: Disk Full\n");
    }
}

}  // namespace
}  // namespace lexitally
