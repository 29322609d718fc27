// Saving on Windows, on a real disk: the bytes, the names in any script, and
// every way a save can fail leaving the old file as it was and no stray file
// behind. What the POSIX save tests make with other users, mount namespaces
// and signals is made here with what Windows has: the read-only attribute,
// another program's handle that shares nothing, a name Windows cannot hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "Exception.h"
#include "ResultsTable.h"
#include "ResultsWriter.h"
#include "SaveOutcome.h"
#include "TableRows.h"
#include "TestFiles.h"
#include "detail/FileReplacement.h"

namespace lexitally {
namespace {

namespace fs = std::filesystem;
using testfiles::NamesIn;
using testfiles::ReadFile;
using testfiles::WriteFile;

const std::string OldContent = "old results that must survive\r\n";
// checks::WorkedExample() as Save writes it.
const std::string WorkedExampleFile = "Word\t\tFrequency\t\tRank\r\nb\t\t3\t\t1\r\na\t\t2\t\t2\r\nc\t\t1\t\t3\r\n";

std::string Utf8(const fs::path& path)
{
    const std::u8string name = path.u8string();
    return {name.begin(), name.end()};
}

fs::path FromUtf8(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }

std::string Outcome(const std::string& fileName)
{
    return checks::SaveOutcome([&] { SaveResults(checks::WorkedExample(), fileName, ResultsFormat::Plain); });
}

class WindowsSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testfiles::NewTempFolder("lexitally-save");
        ASSERT_FALSE(dir_.empty());
    }

    void TearDown() override
    {
        for (const auto& entry : fs::recursive_directory_iterator(dir_))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
};

// A target and what is done to it before the save; then what the save must
// end with, and what the target must hold.
struct FailureCase {
    const char* name;
    const char* target;  // under the case's folder
    void (*prepare)(const fs::path& target);
    const char* outcome;
    bool oldContentKept;
};

void MakeReadOnly(const fs::path& target)
{
    WriteFile(target, OldContent);
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
}

void MakeFolder(const fs::path& target) { fs::create_directory(target); }

TEST_F(WindowsSaveTest, FailuresReadAsTheUserKnowsThemAndLeaveTheOldFile)
{
    const FailureCase cases[] = {
        {"read-only file", "results.txt", MakeReadOnly, "FileError 5 Access denied", true},
        {"a folder", "results", MakeFolder, "FileError 5 Access denied", false},
        {"missing folder", "missing\\results.txt", nullptr, "FileError 3 Invalid filename", false},
        {"name Windows cannot hold", "a<b>.txt", nullptr, "Exception Unknown Run-Time error : 123", false},
        {"reserved device name in a missing folder", "none\\CON\\x.txt", nullptr, "FileError 3 Invalid filename",
         false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path caseDir = dir_ / c.name;
        fs::create_directory(caseDir);
        const fs::path target = caseDir / c.target;
        if (c.prepare)
            c.prepare(target);
        const std::vector<std::string> before = NamesIn(caseDir);
        EXPECT_EQ(Outcome(Utf8(target)), c.outcome);
        EXPECT_EQ(NamesIn(caseDir), before);
        if (c.oldContentKept) {
            EXPECT_EQ(ReadFile(target), OldContent);
        }
    }
}

TEST_F(WindowsSaveTest, AFileAnotherProgramHoldsIsRefusedAndKept)
{
    const fs::path target = dir_ / "results.txt";
    WriteFile(target, OldContent);
    // As an editor that keeps its file open and lets nobody write it.
    const HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Outcome(Utf8(target)), "FileError 5 Access denied");
    CloseHandle(held);
    EXPECT_EQ(ReadFile(target), OldContent);
    EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"results.txt"});
}

TEST_F(WindowsSaveTest, NamesInEveryScriptAreSavedAsTheUserWroteThem)
{
    const char* const names[] = {
        "Ärger und Übel.txt",
        "日本語の結果.txt",
        "emoji \xF0\x9F\x98\x80 beyond the BMP.txt",
        "Ελληνικά και русский.txt",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const fs::path target = dir_ / FromUtf8(name);
        ASSERT_EQ(Outcome(Utf8(target)), "saved");
        // Looked up by its UTF-16 name, as Explorer would.
        EXPECT_EQ(ReadFile(target), WorkedExampleFile);
        WriteFile(target, OldContent);
        ASSERT_EQ(Outcome(Utf8(target)), "saved");
        EXPECT_EQ(ReadFile(target), WorkedExampleFile);
    }
    EXPECT_EQ(NamesIn(dir_).size(), std::size(names));
}

TEST_F(WindowsSaveTest, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    const fs::path target = dir_ / "results.txt";
    WriteFile(target, OldContent);
    std::string temporary;
    const TemporaryFileWatcher watcher = [&](int folder, const std::string& name) {
        EXPECT_EQ(folder, -1);
        if (!name.empty()) {
            temporary = name;
            EXPECT_TRUE(fs::exists(FromUtf8(name))) << name;
        }
    };
    const std::string outcome = checks::SaveOutcome([&] {
        detail::ReplaceFileSafely(
            Utf8(target),
            [](WritableHandle file) {
                detail::WriteAll(file, "half of the new results");
                throw Exception("the writer failed");
            },
            watcher);
    });
    EXPECT_EQ(outcome, "Exception the writer failed");
    EXPECT_FALSE(temporary.empty());
    EXPECT_FALSE(fs::exists(FromUtf8(temporary)));
    EXPECT_EQ(ReadFile(target), OldContent);
    EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"results.txt"});
}

TEST_F(WindowsSaveTest, TemporariesOfEndedSavesGoAndThoseInUseStay)
{
    const fs::path target = dir_ / "results.txt";
    WriteFile(target, OldContent);
    const fs::path stale = dir_ / ".results.txt.lexitally-Ab12Cd";
    const fs::path inUse = dir_ / ".results.txt.lexitally-Zz99Yy";
    const fs::path another = dir_ / ".other.txt.lexitally-Ab12Cd";
    const fs::path notOurs = dir_ / ".results.txt.lexitally-toolong";
    for (const fs::path& path : {stale, inUse, another, notOurs})
        WriteFile(path, "left over");
    // As a save of another lexitally-rank still writing it.
    const HANDLE held = CreateFileW(inUse.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Outcome(Utf8(target)), "saved");
    CloseHandle(held);
    EXPECT_EQ(ReadFile(target), WorkedExampleFile);
    EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{".other.txt.lexitally-Ab12Cd", ".results.txt.lexitally-Zz99Yy",
                                                       ".results.txt.lexitally-toolong", "results.txt"}));
}

TEST_F(WindowsSaveTest, TheTemporaryFileCanBeDeletedByAnInterruptionHandler)
{
    const fs::path target = dir_ / "results.txt";
    WriteFile(target, OldContent);
    bool deleted = false;
    const std::string outcome = checks::SaveOutcome([&] {
        detail::ReplaceFileSafely(
            Utf8(target), [](WritableHandle file) { detail::WriteAll(file, "new results"); },
            [&](int, const std::string& name) {
                // What a console handler on another thread does on Ctrl+C.
                if (!name.empty() && !deleted)
                    deleted = DeleteFileW(FromUtf8(name).c_str()) != 0;
            });
    });
    EXPECT_TRUE(deleted);
    // The save cannot put a deleted file in place; the old one stays.
    EXPECT_NE(outcome, "saved");
    EXPECT_EQ(ReadFile(target), OldContent);
    EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"results.txt"});
}

}  // namespace
}  // namespace lexitally
