// The results file on a real disk: exact bytes, and every way a save can fail
// leaving the old file as it was and no stray file behind. Conditions that
// root would sail through run in a child process as the unprivileged user
// nobody; a full disk and a read-only file system are made in a private mount
// namespace of a child, on a tiny tmpfs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "Exception.h"
#include "FileFailure.h"
#include "ResultsTable.h"
#include "ResultsWriter.h"
#include "SaveOutcome.h"
#include "TableRows.h"
#include "TestFiles.h"

// POSIX leaves it to the program to declare this variable. It is handed to posix_spawn so that the
// spawned program gets the environment of the test.
extern char** environ;

namespace lexitally {
namespace {

namespace fs = std::filesystem;
using testfiles::InChild;
using testfiles::ReadFile;
using testfiles::WriteFile;

// A fixed number spares a look-up in the user database. The permission cases give files to this id
// and then act under it.
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

const std::string OldContent = "old results that must survive\r\n";

using checks::WorkedExample;

// Far more than the 16 KiB tmpfs of the full-disk case holds.
ResultsTable LargeTable()
{
    ResultsTable table;
    // A row such as "word1234", "1234", "1234" takes 22 bytes with its tabs and line end, so 5000
    // rows come to over 100,000 bytes, several times what the tmpfs can hold.
    table.SetRowCount(5000);
    for (std::int64_t row = 0; row < table.RowCount(); ++row)
        checks::SetRowOf(table, row, {"word" + std::to_string(row), std::to_string(row), std::to_string(row)});
    return table;
}

// The names in a folder, sorted; a stray temporary file shows here.
std::string Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted to make the joined
    // text comparable. Names starting with a dot are listed too, which is how a hidden temporary
    // file would be noticed.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

// Turns a save into one line of text, "saved" or the kind and message of the failure, so that
// tables of cases can compare it and a child process can hand it back.
std::string Outcome(const ResultsTable& table, const std::string& fileName)
{
    return checks::SaveOutcome([&] { SaveResults(table, fileName, ResultsFormat::Plain); });
}

// What `setpriv --reuid=65534 --regid=65534 --clear-groups` does.
std::string BecomeNobody() { return testfiles::BecomeUser(Nobody, NoGroup); }

// What `unshare -m --propagation private` followed by
// `mount -t tmpfs -o size=16k tmpfs FOLDER` does.
std::string MountTinyTmpfs(const fs::path& folder)
{
    // The order matters: first a mount namespace of its own, then every mount in it made private.
    // Where mounts are shared, a tmpfs mounted without the second step would also appear outside
    // the child.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make a mount namespace: ") + std::strerror(errno);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0)
        return std::string("cannot mount tmpfs: ") + std::strerror(errno);
    // An empty text means success. The caller returns any other text as its report, where it shows
    // up in the failed comparison.
    return {};
}

// Gives each test a new folder of its own. Tests can therefore compare the complete listing of the
// folder, and a stray file from one test cannot disturb another.
class SaveResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testfiles::NewTempFolder("lexitally-save");
        ASSERT_FALSE(dir_.empty());
        // Lets the unprivileged user of the permission cases reach the cases' folders.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }

    void TearDown() override
    {
        // Undo what the cases locked so that everything can be removed.
        for (const auto& entry :
             fs::recursive_directory_iterator(dir_, fs::directory_options::skip_permission_denied)) {
            // Links are ruled out first because is_directory follows them: a link's target could
            // get its permissions changed, and the looping links of one test cannot be resolved at
            // all. A folder gets its permissions back when it is visited, before the iterator's
            // next step tries to enter it.
            if (!entry.is_symlink() && entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        }
        // With an error code the removal reports a failure instead of throwing, so cleaning up
        // cannot turn a passed test into a failed one.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Asks for the effective user, since that is the one whose rights decide what the process may
    // do to files.
    static bool IsRoot() { return geteuid() == 0; }

    fs::path dir_;
};

TEST_F(SaveResultsTest, WritesExactBytes)
{
    const ResultsTable workedExample = WorkedExample();
    const ResultsTable empty;
    // Row 0 stays unset and is written as four tabs and a line end, 6 bytes. The word takes 14
    // bytes in UTF-8, and with "12", "1", four tabs and the line end its row has 23, which gives
    // the expected 29.
    ResultsTable nonAscii;
    nonAscii.SetRowCount(2);
    checks::SetRowOf(nonAscii, 1, {"\xC3\xA9t\xC3\xA9 \xD1\x91\xD0\xB6 \xE2\x82\xAC", "12", "1"});  // "été ёж €"

    // A new table has 500 empty rows, and each still gets its separators: 4 tabs and CR LF make 6
    // bytes, 3000 in all.
    std::string emptyRows;
    for (int i = 0; i < 500; ++i)
        emptyRows += "\t\t\t\t\r\n";

    // Cells longer than the pieces the file is written in, between short ones.
    const std::string longWord(200'000, 'w');
    // Both long cells exceed a 64 KiB piece of 65,536 bytes: the word spans more than three
    // pieces, the count just over one. The short cells around them would show bytes lost or
    // reordered where the pieces meet.
    const std::string longCount(70'000, '7');
    ResultsTable longCells;
    longCells.SetRowCount(3);
    checks::SetRowOf(longCells, 0, {"Word", "Frequency", "Rank"});
    checks::SetRowOf(longCells, 1, {longWord, "1", "1"});
    checks::SetRowOf(longCells, 2, {"x", longCount, "2"});
    const std::string longBytes =
        "Word\t\tFrequency\t\tRank\r\n" + longWord + "\t\t1\t\t1\r\nx\t\t" + longCount + "\t\t2\r\n";

    // The tables are held by reference, so they are declared before this array and outlive it. The
    // sizes are written out as a second check: the header takes 23 bytes and each of the three
    // rows 9, which makes 50.
    const struct {
        const char* name;
        const ResultsTable& table;
        std::string bytes;
        std::uintmax_t size;
    } cases[] = {
        {"worked example", workedExample,
         "Word\t\tFrequency\t\tRank\r\n"
         "b\t\t3\t\t1\r\n"
         "a\t\t2\t\t2\r\n"
         "c\t\t1\t\t3\r\n",
         50},
        {"500 empty rows", empty, emptyRows, 3000},
        {"non-ASCII word", nonAscii, "\t\t\t\t\r\n\xC3\xA9t\xC3\xA9 \xD1\x91\xD0\xB6 \xE2\x82\xAC\t\t12\t\t1\r\n", 29},
        {"cells longer than a write", longCells, longBytes, longBytes.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The extension changes nothing: an .rtf file holds the same plain text.
        for (const char* name : {"results.txt", "results.rtf"}) {
            const fs::path file = dir_ / name;
            EXPECT_EQ(Outcome(c.table, file), "saved");
            EXPECT_EQ(fs::file_size(file), c.size);
            EXPECT_EQ(ReadFile(file), c.bytes);
            fs::remove(file);
        }
        // The saved files have been removed by now, so anything still here is something that a
        // save left behind.
        EXPECT_TRUE(fs::is_empty(dir_));
    }
}

TEST_F(SaveResultsTest, ReplacesLongerFileKeepingItsPermissions)
{
    const fs::path file = dir_ / "results.txt";
    // The old file is far longer than the 50 new bytes. If it were overwritten without being cut,
    // its tail would remain and the size would give it away.
    WriteFile(file, std::string(100000, 'x'));
    // Set with chmod because the mode given when a file is created is reduced by the umask. The
    // mode 0640 differs from the 0644 that a new file gets in the next test.
    chmod(file.c_str(), 0640);

    ASSERT_EQ(Outcome(WorkedExample(), file), "saved");
    EXPECT_EQ(fs::file_size(file), 50u);
    struct stat status = {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(dir_), "results.txt");
}

TEST_F(SaveResultsTest, NewFileGetsTheUsualPermissions)
{
    // The umask belongs to the whole process, so it is fixed for the one save and put back before
    // any assertion can leave the test. A usual creation mode of 0666 less 022 gives the 0644
    // expected below.
    const mode_t previous = umask(022);
    const std::string outcome = Outcome(WorkedExample(), dir_ / "new.txt");
    umask(previous);
    ASSERT_EQ(outcome, "saved");
    struct stat status = {};
    ASSERT_EQ(stat((dir_ / "new.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(SaveResultsTest, WritesThroughSymbolicLinks)
{
    fs::create_directory(dir_ / "real");
    WriteFile(dir_ / "real" / "target.txt", OldContent);
    // A relative target counts from the folder of the link, not from the working directory, so
    // "real/made.txt" must be created under dir_. In the third case the target does not exist yet,
    // and the save has to make it without replacing the link.
    const struct {
        const char* name;
        fs::path link;
        fs::path pointsTo;
        fs::path written;
    } cases[] = {
        {"absolute", dir_ / "abs.txt", dir_ / "real" / "target.txt", dir_ / "real" / "target.txt"},
        {"relative", dir_ / "rel.txt", "real/target.txt", dir_ / "real" / "target.txt"},
        {"to a file still to be made", dir_ / "dangling.txt", "real/made.txt", dir_ / "real" / "made.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_symlink(c.pointsTo, c.link);
        ASSERT_EQ(Outcome(WorkedExample(), c.link), "saved");
        // Renaming a new file onto the link's own path would leave a regular file here and the
        // target untouched. The link must survive with the same text in it, and the bytes must
        // arrive at its target.
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(fs::read_symlink(c.link), c.pointsTo);
        EXPECT_EQ(fs::file_size(c.written), 50u);
        fs::remove(c.written);
        // Restores the old target for the next case. It also makes the final listing come out the
        // same after each case, with target.txt alone in the folder.
        WriteFile(dir_ / "real" / "target.txt", OldContent);
    }
    EXPECT_EQ(Entries(dir_ / "real"), "target.txt");
}

TEST_F(SaveResultsTest, LongestNameStillSaves)
{
    // Linux file systems commonly allow 255 bytes in a name. The temporary name that the fault
    // injection tests look for adds a dot, ".lexitally-" and six characters, 18 bytes in all,
    // which would make 272 here. A save of such a name has to work all the same.
    const std::string name = std::string(250, 'n') + ".txt";  // 254 bytes
    ASSERT_EQ(Outcome(WorkedExample(), dir_ / name), "saved");
    EXPECT_EQ(Entries(dir_), name);
}

// Conditions that hold for every user, root included.
TEST_F(SaveResultsTest, FailuresLeaveEverythingAsItWas)
{
    WriteFile(dir_ / "plain.txt", OldContent);
    fs::create_directory(dir_ / "folder");
    fs::create_symlink("loop-b", dir_ / "loop-a");
    fs::create_symlink("loop-a", dir_ / "loop-b");
    // A private copy of a real program, so that it can be run and then chosen as the file to save
    // to without touching the system's own.
    WriteFile(dir_ / "program", ReadFile("/bin/sleep"));
    fs::permissions(dir_ / "program", fs::perms::owner_all);
    // Stands for every file that is not a regular one (devices, sockets).
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);

    // A running program: writing over it is refused by the system.
    pid_t running = 0;
    const std::string program = (dir_ / "program").string();
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("30"), nullptr};
    // The copy sleeps for 30 seconds, long enough to be running during the cases. Its file is then
    // busy and cannot be opened for writing, even by root.
    ASSERT_EQ(posix_spawn(&running, program.c_str(), nullptr, nullptr, argv, environ), 0);

    // The last two cases have no text of their own and show the Linux error number padded to three
    // digits: 36 for a name over the limit, here 256 bytes, and 40 for too many links. The name
    // ending in a slash must be refused without a folder or file being made.
    const struct {
        const char* name;
        fs::path file;
        std::string outcome;
    } cases[] = {
        {"missing folder", dir_ / "missing" / "results.txt", "FileError 3 Invalid filename"},
        {"file used as a folder", dir_ / "plain.txt" / "results.txt", "FileError 3 Invalid filename"},
        {"empty name", "", "FileError 3 Invalid filename"},
        {"folder chosen as the file", dir_ / "folder", "FileError 5 Access denied"},
        {"folder name with a slash", dir_ / "new-folder/", "FileError 5 Access denied"},
        {"running program", dir_ / "program", "FileError 5 Access denied"},
        {"named pipe", dir_ / "pipe", "FileError 5 Access denied"},
        {"name too long", dir_ / std::string(256, 'n'), "Exception Unknown Run-Time error : 036"},
        {"symbolic link loop", dir_ / "loop-a", "Exception Unknown Run-Time error : 040"},
    };
    // Taken after the fixtures are complete, so that each case can be held against the same
    // listing. The contents are compared once, after the loop.
    const std::string before = Entries(dir_);
    const std::string programBytes = ReadFile(dir_ / "program");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Outcome(WorkedExample(), c.file), c.outcome);
        EXPECT_EQ(Entries(dir_), before);
    }
    EXPECT_EQ(ReadFile(dir_ / "plain.txt"), OldContent);
    EXPECT_EQ(ReadFile(dir_ / "program"), programBytes);
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
    // The checks since the program was started are EXPECTs, which do not leave the test when they
    // fail, so this line is still reached. Waiting for the child keeps it from staying behind as a
    // zombie.
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
}

TEST_F(SaveResultsTest, TooManyOpenFiles)
{
    WriteFile(dir_ / "results.txt", OldContent);
    const std::string outcome = InChild([&] {
        // No descriptor above those already open can be had.
        const int next = dup(0);
        // The duplicate got the lowest free number, and closing it frees that number again. The
        // limit is one more than the highest number allowed: if next is 5, then 0 to 4 may be used
        // and are all taken, so the first open in the save fails.
        close(next);
        rlimit old{};
        getrlimit(RLIMIT_NOFILE, &old);
        // Just the soft limit is lowered. Keeping the hard limit lets the child raise the soft one
        // again below without special rights.
        const rlimit limit{static_cast<rlim_t>(next), old.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return std::string("cannot lower the limit");
        // The failure is kept here instead of being turned into text at once, because the limit
        // must first be lifted.
        std::exception_ptr failure;
        try {
            SaveResults(WorkedExample(), dir_ / "results.txt", ResultsFormat::Plain);
        } catch (...) {
            failure = std::current_exception();
        }
        // Descriptors again before the failure is looked at: the sanitizers'
        // checks of the exception object need a pipe of their own.
        setrlimit(RLIMIT_NOFILE, &old);
        // Throws the stored failure again so that it is described in the same way as in the other
        // tests. If the save did not fail, nothing is thrown and the outcome does not match the
        // expected one.
        return checks::SaveOutcome([&] {
            if (failure)
                std::rethrow_exception(failure);
        });
    });
    EXPECT_EQ(outcome, "FileError 4 Too many open files");
    EXPECT_EQ(ReadFile(dir_ / "results.txt"), OldContent);
    EXPECT_EQ(Entries(dir_), "results.txt");
}

// The permission cases, as a user whom the permissions bind.
TEST_F(SaveResultsTest, PermissionFailuresAsAnotherUser)
{
    // Permission bits do not hold root back, yet root is needed to give files away and to change
    // user. The cases are therefore set up as root and run as nobody.
    if (!IsRoot())
        GTEST_SKIP() << "needs root to act as the user nobody";

    enum Owner { ByNobody, ByRoot };
    // A save needs both write permission on the file and the right to replace it in its folder.
    // Mode 0555 stops new files in the folder even where the old one is writable. In the sticky
    // folder 01777 nobody may write to root's file but not rename over it. In the last case the
    // folder would allow a replacement, but the file's own 0644 must still be respected.
    const struct {
        const char* name;
        mode_t folderMode;
        Owner folderOwner;
        mode_t fileMode;  // 0: no file there yet
        Owner fileOwner;
    } cases[] = {
        {"read-only file", 0755, ByNobody, 0444, ByNobody},
        {"folder without write permission", 0555, ByNobody, 0, ByNobody},
        {"writable file in a read-only folder", 0555, ByNobody, 0644, ByNobody},
        {"folder that cannot be entered", 0, ByNobody, 0644, ByNobody},
        {"another user's file in a sticky folder", 01777, ByRoot, 0666, ByRoot},
        {"another user's read-only file in a writable folder", 0777, ByRoot, 0644, ByRoot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / "case";
        const fs::path file = folder / "results.txt";
        fs::create_directory(folder);
        if (c.fileMode != 0) {
            WriteFile(file, OldContent);
            ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
            // Files made here belong to root already, so just those meant for nobody have to
            // change owner.
            if (c.fileOwner == ByNobody) {
                ASSERT_EQ(chown(file.c_str(), Nobody, NoGroup), 0);
            }
        }
        if (c.folderOwner == ByNobody) {
            ASSERT_EQ(chown(folder.c_str(), Nobody, NoGroup), 0);
        }
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        // Listed by the parent, which is still root: the folder with mode 0 could not be read as
        // nobody.
        const std::string before = Entries(folder);

        // The change of user happens in a child, so the parent stays root and can inspect and
        // remove the folder afterwards. If the change is refused, its reason becomes the outcome
        // and fails the comparison.
        const std::string outcome = InChild([&] {
            const std::string refused = BecomeNobody();
            return refused.empty() ? Outcome(WorkedExample(), file) : refused;
        });

        EXPECT_EQ(outcome, "FileError 5 Access denied");
        EXPECT_EQ(Entries(folder), before);
        if (c.fileMode != 0) {
            EXPECT_EQ(ReadFile(file), OldContent);
        }
        chmod(folder.c_str(), 0700);
        // Each case uses the same folder name and sets its own owner and mode, so the folder has
        // to be gone before the next one starts.
        fs::remove_all(folder);
    }
}

TEST_F(SaveResultsTest, PermissionsAreNoObstacleWhereTheyAllow)
{
    if (!IsRoot())
        GTEST_SKIP() << "needs root to act as the user nobody";
    // The same user, with write permission on file and folder: saved, and the
    // replacement is still that user's with the old mode.
    const fs::path folder = dir_ / "case";
    const fs::path file = folder / "results.txt";
    fs::create_directory(folder);
    WriteFile(file, OldContent);
    // An unusual mode on purpose: neither the 0644 of a new file under the usual umask nor a
    // private 0600 could be mistaken for it.
    ASSERT_EQ(chmod(file.c_str(), 0604), 0);
    ASSERT_EQ(chown(file.c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(chown(folder.c_str(), Nobody, NoGroup), 0);

    const std::string outcome = InChild([&] {
        const std::string refused = BecomeNobody();
        return refused.empty() ? Outcome(WorkedExample(), file) : refused;
    });
    EXPECT_EQ(outcome, "saved");
    struct stat status = {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, Nobody);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(fs::file_size(file), 50u);
}

TEST_F(SaveResultsTest, RootKeepsTheOwnerOfAReplacedFile)
{
    if (!IsRoot())
        GTEST_SKIP() << "needs root to own files as another user";
    const fs::path file = dir_ / "results.txt";
    WriteFile(file, OldContent);
    // A file newly created by root would belong to root, so a save that replaces the old file has
    // to hand the new one over to the old owner and group. Both are checked below.
    ASSERT_EQ(chown(file.c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(Outcome(WorkedExample(), file), "saved");
    struct stat status = {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, Nobody);
    EXPECT_EQ(status.st_gid, NoGroup);
}

TEST_F(SaveResultsTest, FullDiskAndReadOnlyFileSystem)
{
    if (!IsRoot())
        GTEST_SKIP() << "needs root to mount a file system";
    const fs::path folder = dir_ / "mnt";
    fs::create_directory(folder);

    // Everything is checked inside the child: the tmpfs exists only there.
    const std::string report = InChild([&] {
        // Results are gathered as text because the child cannot report failed assertions to the
        // parent's test. A mount that is refused ends the child's work early, with the reason as
        // the report.
        const std::string refused = MountTinyTmpfs(folder);
        if (!refused.empty())
            return refused;
        const fs::path file = folder / "results.txt";
        WriteFile(file, OldContent);
        std::ostringstream out;
        // Since C++17 the operands of << are evaluated from left to right, so the save runs before
        // the folder is listed and the file read. Split or reordered, this line could describe the
        // state before the save.
        out << "full: " << Outcome(LargeTable(), file) << " | " << Entries(folder) << " | "
            << (ReadFile(file) == OldContent ? "unchanged" : "changed") << "\n";
        // With no old file under this name, a failed save must leave no file at all, so the
        // listing still shows just results.txt.
        out << "full, new file: " << Outcome(LargeTable(), folder / "new.txt") << " | " << Entries(folder) << "\n";
        // Comes after the disk-full cases because they need a writable file system. Linux refuses
        // this remount while a file on it is open for writing, so a descriptor left open by a
        // failed save would show up here.
        if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return out.str() + "cannot remount read-only: " + std::strerror(errno);
        // The small table would fit on the tmpfs, so a failure here comes from the read-only state
        // and not from lack of room.
        out << "read-only: " << Outcome(WorkedExample(), file) << " | " << Entries(folder) << " | "
            << (ReadFile(file) == OldContent ? "unchanged" : "changed") << "\n";
        out << "read-only, new file: " << Outcome(WorkedExample(), folder / "new.txt") << " | " << Entries(folder)
            << "\n";
        return out.str();
    });
    EXPECT_EQ(report,
              "full: FileError 101 Disk Full | results.txt | unchanged\n"
              "full, new file: FileError 101 Disk Full | results.txt\n"
              "read-only: FileError 5 Access denied | results.txt | unchanged\n"
              "read-only, new file: FileError 5 Access denied | results.txt\n");
    EXPECT_TRUE(fs::is_empty(folder));  // the tmpfs never showed outside the child
}

// Conditions too rare to make for real: the mapping from the system's error
// numbers to the failures the user sees.
TEST(FileFailure, ErrorNumbersBecomeTheUsersTexts)
{
    // Errors without a text of their own show their number, filled up with zeros to three digits:
    // 7 becomes 007 and EINVAL, 22 on Linux, becomes 022. A longer number such as 1234 is not cut.
    const struct {
        int error;
        std::string outcome;
    } cases[] = {
        {ENFILE, "FileError 4 Too many open files"},
        {EPERM, "FileError 5 Access denied"},
        {EBUSY, "FileError 5 Access denied"},
        {EDQUOT, "FileError 101 Disk Full"},
        {EIO, "FileError 101 Disk Full"},
        {EINVAL, "Exception Unknown Run-Time error : 022"},
        {EXDEV, "Exception Unknown Run-Time error : 018"},
        {7, "Exception Unknown Run-Time error : 007"},
        {1234, "Exception Unknown Run-Time error : 1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Stays empty if the call returns without throwing, which matches none of the expected
        // texts, so a missing failure is noticed too.
        std::string outcome;
        try {
            RaiseFileFailure(c.error);
        } catch (const FileError& e) {
            outcome = "FileError " + std::to_string(static_cast<int>(e.code())) + " " + e.what();
        } catch (const Exception& e) {
            outcome = std::string("Exception ") + e.what();
        }
        EXPECT_EQ(outcome, c.outcome);
    }
}

}  // namespace
}  // namespace lexitally
