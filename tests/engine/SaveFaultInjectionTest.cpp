// Saving when things go wrong midway: the disk filling up at every byte of
// the file (a file size limit, with SIGXFSZ ignored, in a child process), and
// the saving process killed in the middle of writing. Either way the old file
// must stay exactly as it was; a killed save may leave its temporary file,
// clearly named, which the next save of that file removes, while a save
// still running in another process keeps its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Exception.h"
#include "ResultsTable.h"
#include "ResultsWriter.h"
#include "TableChecks.h"
#include "TableRows.h"
#include "TestFiles.h"

namespace lexitally {
namespace {

namespace fs = std::filesystem;
using testfiles::NamesIn;
using testfiles::ReadFile;
using testfiles::WriteFile;
using Clock = std::chrono::steady_clock;

const std::string OldContent = "old results that must survive\r\n";

ResultsTable TableOf(int rows, const std::string& stem)
{
    ResultsTable table;
    table.SetRowCount(rows + 1);
    checks::SetRowOf(table, 0, {"Word", "Frequency", "Rank"});
    for (int r = 1; r <= rows; ++r)
        checks::SetRowOf(table, r, {stem + std::to_string(r), std::to_string(rows + 1 - r), std::to_string(r)});
    return table;
}

// A save in a forked child, its outcome as one line: "saved", or the kind,
// code and text of the failure.
std::string SaveInChild(const std::function<void()>& prepare, const ResultsTable& table, const fs::path& file)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(30);
        prepare();
        std::string outcome;
        try {
            SaveResults(table, file.string(), ResultsFormat::Plain);
            outcome = "saved";
        } catch (const FileError& e) {
            outcome = "FileError " + std::to_string(static_cast<int>(e.code())) + " " + e.what();
        } catch (const Exception& e) {
            outcome = std::string("Exception ") + e.what();
        }
        const ssize_t written = write(fds[1], outcome.data(), outcome.size());
        _exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string outcome;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child died, status " + std::to_string(status) + ": " + outcome;
    return outcome;
}

// Whether a name is that of the save's temporary file beside `name`.
bool IsTemporaryOf(const std::string& entry, const std::string& name)
{
    return std::regex_match(
        entry, std::regex("\\." + std::regex_replace(name, std::regex("\\."), "\\.") + "\\.lexitally-[A-Za-z0-9]{6}"));
}

class SaveFaultInjection : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testfiles::NewTempFolder("lexitally-faults");
        ASSERT_FALSE(dir_.empty());
        target_ = dir_ / "results.txt";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A child process that saves `table` to the target.
    pid_t StartSaving(const ResultsTable& table)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                SaveResults(table, target_.string(), ResultsFormat::Plain);
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        return pid;
    }

    // Whether the target's temporary file appears within 20 seconds.
    bool WaitUntilWriting()
    {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            for (const std::string& name : NamesIn(dir_))
                if (IsTemporaryOf(name, "results.txt"))
                    return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    fs::path dir_;
    fs::path target_;
};

TEST_F(SaveFaultInjection, DiskFullAtEveryByteLeavesTheOldFile)
{
    struct Case {
        const char* name;
        ResultsTable table;
        std::size_t step;  // every byte, or every step-th and those around the writer's 64 KiB pieces
    };
    const Case cases[] = {
        {"small file, every byte", TableOf(40, "word"), 1},
        {"file of several write pieces", TableOf(12000, "longerword"), 8191},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = checks::FileLines(c.table);
        std::vector<std::size_t> limits;
        for (std::size_t n = 0; n <= expected.size(); n += c.step)
            limits.push_back(n);
        for (std::size_t piece = 65536; piece < expected.size(); piece += 65536)
            for (std::size_t n = piece - 2; n <= piece + 64 && n <= expected.size(); ++n)
                limits.push_back(n);
        limits.push_back(expected.size() - 1);
        limits.push_back(expected.size());

        for (const std::size_t limit : limits) {
            SCOPED_TRACE("room for " + std::to_string(limit) + " of " + std::to_string(expected.size()) + " bytes");
            WriteFile(target_, OldContent);
            const std::string outcome = SaveInChild(
                [limit] {
                    std::signal(SIGXFSZ, SIG_IGN);
                    const rlimit room{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
                    setrlimit(RLIMIT_FSIZE, &room);
                },
                c.table, target_);
            const bool fits = limit >= expected.size();
            ASSERT_EQ(outcome, fits ? "saved" : "FileError 101 Disk Full");
            ASSERT_EQ(ReadFile(target_), fits ? expected : OldContent);
            ASSERT_EQ(NamesIn(dir_), std::vector<std::string>{"results.txt"});
        }
    }
}

TEST_F(SaveFaultInjection, KilledSaveLeavesTheOldFileAndTheNextSaveTidiesUp)
{
    const ResultsTable large = TableOf(1'500'000, "killedword");
    const std::string largeLines = checks::FileLines(large);
    const ResultsTable small = TableOf(3, "next");
    std::mt19937 random(9);
    int killedWriting = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        WriteFile(target_, OldContent);
        const pid_t pid = StartSaving(large);
        // Killed once the temporary file has appeared, a moment later.
        ASSERT_TRUE(WaitUntilWriting()) << "the save never started writing";
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);

        const std::string content = ReadFile(target_);
        ASSERT_TRUE(content == OldContent || content == largeLines) << "a damaged file of " << content.size();
        std::vector<std::string> leftovers;
        for (const std::string& name : NamesIn(dir_))
            if (name != "results.txt")
                leftovers.push_back(name);
        ASSERT_LE(leftovers.size(), 1u);
        if (!leftovers.empty()) {
            EXPECT_TRUE(IsTemporaryOf(leftovers.front(), "results.txt")) << leftovers.front();
            ++killedWriting;
        }

        SaveResults(small, target_.string(), ResultsFormat::Plain);
        EXPECT_EQ(ReadFile(target_), checks::FileLines(small));
        EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"results.txt"});
    }
    EXPECT_GT(killedWriting, 0) << "no kill landed while the file was being written";
}

TEST_F(SaveFaultInjection, ASaveUnderWayInAnotherProcessKeepsItsTemporaryFile)
{
    const ResultsTable large = TableOf(1'500'000, "slowword");
    const ResultsTable small = TableOf(3, "quick");
    WriteFile(target_, OldContent);
    const pid_t pid = StartSaving(large);
    ASSERT_TRUE(WaitUntilWriting());
    SaveResults(small, target_.string(), ResultsFormat::Plain);  // meanwhile, here
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other save failed";
    const std::string content = ReadFile(target_);
    EXPECT_TRUE(content == checks::FileLines(large) || content == checks::FileLines(small));
    EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"results.txt"});
}

}  // namespace
}  // namespace lexitally
