// Saving where other users are at work too: a folder everybody may write to
// with the sticky bit (as /tmp), and a group's folder with the set-group-ID
// bit. Another user may plant links and files there and race the save for its
// new file; none of it may lead the save to another file, hold it up or cost
// anybody a file. Users are made as `setpriv` makes them, in forked children.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "Exception.h"
#include "FileDescriptor.h"
#include "ResultsTable.h"
#include "ResultsWriter.h"
#include "SaveOutcome.h"
#include "TableChecks.h"
#include "TableRows.h"
#include "TestFiles.h"

namespace lexitally {
namespace {

namespace fs = std::filesystem;
using testfiles::BecomeUser;
using testfiles::InChild;
using testfiles::NamesIn;
using testfiles::ReadFile;
using testfiles::WriteFile;
using Names = std::vector<std::string>;

constexpr uid_t Root = 0;
constexpr uid_t UserA = 1001;
constexpr uid_t UserB = 1002;
constexpr gid_t SharedGroup = 1500;

const std::string OldContent = "old results that must survive\r\n";
const std::string TemporaryPrefix = ".results.txt.lexitally-";

ResultsTable Example()
{
    ResultsTable table;
    table.SetRowCount(3);
    checks::SetRowOf(table, 0, {"Word", "Frequency", "Rank"});
    checks::SetRowOf(table, 1, {"b", "2", "1"});
    checks::SetRowOf(table, 2, {"a", "1", "2"});
    return table;
}

// A save of the example as `user` (root stays root), in a child process.
std::string SaveAs(uid_t user, const fs::path& file, const std::vector<gid_t>& groups = {})
{
    return InChild([&] {
        const std::string refused = user == Root ? std::string() : BecomeUser(user, user, groups);
        return refused.empty() ? checks::SaveOutcome([&] { SaveResults(Example(), file, ResultsFormat::Plain); })
                               : refused;
    });
}

// Everything under `folder` as text: each name with its kind, owner, group,
// mode and content or link target, to show that nothing changed.
std::string Snapshot(const fs::path& folder)
{
    std::vector<std::string> lines;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        struct stat status = {};
        if (lstat(entry.path().c_str(), &status) != 0)
            return "cannot look at " + entry.path().string();
        std::ostringstream line;
        line << entry.path().lexically_relative(folder).string() << " " << status.st_uid << ":" << status.st_gid << " "
             << std::oct << (status.st_mode & 0177777) << " ";
        if (S_ISLNK(status.st_mode))
            line << "-> " << fs::read_symlink(entry.path()).string();
        else if (S_ISREG(status.st_mode))
            line << ReadFile(entry.path());
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

class SharedFolderSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testfiles::NewTempFolder("lexitally-shared");
        ASSERT_FALSE(dir_.empty());
        // Every user of the cases must reach the folders under it.
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    static fs::path MakeFolder(const fs::path& path, mode_t mode, uid_t owner, gid_t group)
    {
        fs::create_directory(path);
        // The mode after the owner: a change of owner may clear the set-ID bits.
        if (chown(path.c_str(), owner, group) != 0 || chmod(path.c_str(), mode) != 0)
            ADD_FAILURE() << "cannot prepare " << path;
        return path;
    }

    static fs::path MakeFile(const fs::path& path, const std::string& content, mode_t mode, uid_t owner, gid_t group)
    {
        WriteFile(path, content);
        if (chown(path.c_str(), owner, group) != 0 || chmod(path.c_str(), mode) != 0)
            ADD_FAILURE() << "cannot prepare " << path;
        return path;
    }

    static void MakeLink(const fs::path& link, const fs::path& target, uid_t owner)
    {
        if (symlink(target.c_str(), link.c_str()) != 0 || lchown(link.c_str(), owner, owner) != 0)
            ADD_FAILURE() << "cannot plant " << link;
    }

    fs::path dir_;
};

TEST_F(SharedFolderSave, FollowsALinkOnlyWhereTheSystemsProtectionWould)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as other users";
    const struct {
        const char* name;
        uid_t saver;
        mode_t sharedMode;
        uid_t sharedOwner;
        std::vector<uid_t> links;  // owners of shared/results.txt and the links after it, the last to the target
        const char* target;
        bool followed;
    } cases[] = {
        {"another user's link, saved by a user", UserA, 01777, Root, {UserB}, "a-home/data.txt", false},
        {"another user's link, saved by root", Root, 01777, Root, {UserB}, "root-only/victim.conf", false},
        {"another user's link to a new file in a folder only root may write",
         Root,
         01777,
         Root,
         {UserB},
         "root-only/made.conf",
         false},
        {"another user's link at the second hop", UserA, 01777, Root, {UserA, UserB}, "a-home/data.txt", false},
        {"the saver's own link", UserA, 01777, Root, {UserA}, "a-home/data.txt", true},
        {"the saver's link, then the folder owner's", UserA, 01777, UserB, {UserA, UserB}, "a-home/data.txt", true},
        {"root's link, saved by root", Root, 01777, UserA, {Root}, "root-only/victim.conf", true},
        {"another user's link in a sticky folder only a group may write",
         UserA,
         01775,
         Root,
         {UserB},
         "a-home/data.txt",
         true},
        {"another user's link in a folder everybody may write, not sticky",
         UserA,
         0777,
         Root,
         {UserB},
         "a-home/data.txt",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = dir_ / "case";
        MakeFolder(root, 0755, Root, Root);
        MakeFolder(root / "a-home", 0755, UserA, UserA);
        MakeFile(root / "a-home" / "data.txt", OldContent, 0644, UserA, UserA);
        MakeFolder(root / "root-only", 0700, Root, Root);
        MakeFile(root / "root-only" / "victim.conf", OldContent, 0600, Root, Root);
        const fs::path shared = MakeFolder(root / "shared", c.sharedMode, c.sharedOwner, SharedGroup);
        for (std::size_t hop = 0; hop < c.links.size(); ++hop) {
            const fs::path next =
                hop + 1 < c.links.size() ? shared / ("hop" + std::to_string(hop + 1)) : root / c.target;
            MakeLink(shared / (hop == 0 ? "results.txt" : "hop" + std::to_string(hop)), next, c.links[hop]);
        }
        const std::string before = Snapshot(root);
        const std::string sharedBefore = Snapshot(shared);

        const std::string outcome = SaveAs(c.saver, shared / "results.txt");

        if (c.followed) {
            EXPECT_EQ(outcome, "saved");
            EXPECT_EQ(ReadFile(root / c.target), checks::FileLines(Example()));
            EXPECT_EQ(Snapshot(shared), sharedBefore);
            EXPECT_EQ(NamesIn((root / c.target).parent_path()), Names{fs::path(c.target).filename().string()});
        } else {
            EXPECT_EQ(outcome, "FileError 5 Access denied");
            EXPECT_EQ(Snapshot(root), before);
        }
        fs::remove_all(root);
    }
}

// The new file is this user's alone until it takes the target's place, and a
// lock that somebody else holds on it is given up for another name, never
// waited for. Held here by the test itself as soon as the file exists.
TEST_F(SharedFolderSave, NewFileIsPrivateAndALockOnItIsNeverWaitedFor)
{
    const struct {
        const char* name;
        bool replacing;
        std::size_t held;  // how many new files are locked by another holder first
        std::string report;
    } cases[] = {
        {"new file, none held", false, 0, "saved | made 1 | modes 600 | final 640 new | results.txt"},
        {"new file, the first two held", false, 2, "saved | made 3 | modes 600 | final 640 new | results.txt"},
        {"replacement, the first held", true, 1, "saved | made 2 | modes 600 | final 604 new | results.txt"},
        {"every new file held", true, 1000,
         "FileError 5 Access denied | made 100 | modes 600 | final 604 old | results.txt"},
    };
    const fs::path target = dir_ / "results.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.replacing) {
            WriteFile(target, OldContent);
            ASSERT_EQ(chmod(target.c_str(), 0604), 0);
        }
        // In a child, so that a save that waits ends as a failure.
        const std::string report = InChild([&] {
            umask(027);
            std::vector<FileDescriptor> holders;
            std::set<std::string> modes;
            int made = 0;
            const TemporaryFileWatcher watcher = [&](int folder, const std::string& name) {
                if (name.empty())
                    return;
                ++made;
                struct stat status = {};
                fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW);
                std::ostringstream mode;
                mode << std::oct << (status.st_mode & 07777);
                modes.insert(mode.str());
                if (holders.size() < c.held) {
                    FileDescriptor holder(openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC));
                    if (flock(holder.Get(), LOCK_EX | LOCK_NB) == 0)
                        holders.push_back(std::move(holder));
                }
            };
            std::ostringstream out;
            out << checks::SaveOutcome([&] { SaveResults(Example(), target.string(), ResultsFormat::Plain, watcher); })
                << " | made " << made << " | modes";
            for (const std::string& mode : modes)
                out << " " << mode;
            struct stat status = {};
            stat(target.c_str(), &status);
            out << " | final " << std::oct << (status.st_mode & 07777) << " "
                << (ReadFile(target) == checks::FileLines(Example()) ? "new" : "old");
            // Names while the holders still hold the files given up.
            for (const std::string& name : NamesIn(dir_))
                out << " | " << name;
            return out.str();
        });
        EXPECT_EQ(report, c.report);
        fs::remove(target);
    }
}

// A user who watches a shared folder and takes every new file of a save that
// it can open and lock: a file open to that user from its creation could be
// locked before the save got to it, and the save then waited for ever.
TEST_F(SharedFolderSave, AnotherUserRacingForTheNewFileNeverHoldsUpTheSave)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as other users";
    const fs::path shared = MakeFolder(dir_ / "shared", 01777, Root, Root);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t racer = fork();
    ASSERT_GE(racer, 0);
    if (racer == 0) {
        close(ready[0]);
        alarm(60);
        const int watch = inotify_init1(IN_CLOEXEC);
        if (!BecomeUser(UserB, UserB).empty() || watch < 0 || inotify_add_watch(watch, shared.c_str(), IN_CREATE) < 0)
            _exit(1);
        if (write(ready[1], "r", 1) != 1)
            _exit(1);
        alignas(inotify_event) char events[64 * 1024];
        for (;;) {
            const ssize_t length = read(watch, events, sizeof events);
            if (length <= 0)
                _exit(1);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || !std::string(event->name).starts_with(TemporaryPrefix))
                    continue;
                // Kept open and locked for as long as this process lives.
                const int taken = open((shared / event->name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (taken >= 0)
                    flock(taken, LOCK_EX | LOCK_NB);
            }
        }
    }
    close(ready[1]);
    char started = 0;
    ASSERT_EQ(read(ready[0], &started, 1), 1);
    close(ready[0]);

    // Each save pauses once its new file exists, as a save that loses the
    // processor there would, so that the other user gets to the file first
    // whenever it can. A save that waits makes the child's alarm end it.
    constexpr int Saves = 50;
    const std::string outcomes = InChild([&] {
        const std::string refused = BecomeUser(UserA, UserA);
        if (!refused.empty())
            return refused;
        const TemporaryFileWatcher pause = [](int, const std::string& name) {
            if (!name.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
        std::string all;
        for (int i = 0; i < Saves; ++i)
            all += checks::SaveOutcome([&] {
                       SaveResults(Example(), (shared / "results.txt").string(), ResultsFormat::Plain, pause);
                   }) +
                   "\n";
        return all;
    });
    kill(racer, SIGKILL);
    waitpid(racer, nullptr, 0);

    std::string expected;
    for (int i = 0; i < Saves; ++i)
        expected += "saved\n";
    EXPECT_EQ(outcomes, expected);
    EXPECT_EQ(NamesIn(shared), Names{"results.txt"});
    EXPECT_EQ(ReadFile(shared / "results.txt"), checks::FileLines(Example()));
}

// Only the saver's own unlocked regular files whose names are exactly those
// the writer makes are stale; everything else beside the target stays.
TEST_F(SharedFolderSave, CleanUpRemovesOnlyTheSaversOwnStaleFiles)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as other users";
    const struct {
        const char* name;
        uid_t saver;
        mode_t folderMode;
        std::vector<gid_t> groups;
    } settings[] = {
        {"root saving in a sticky folder everybody may write", Root, 01777, {}},
        {"a member saving in a group's set-group-ID folder", UserA, 02775, {SharedGroup}},
    };
    enum Kind { File, Link, Folder, LockedFile };
    enum Owner { Saver, Other };
    const struct {
        std::string name;
        Kind kind;
        Owner owner;
    } planted[] = {
        {TemporaryPrefix + "Stale1", File, Saver},   // the one stale file
        {TemporaryPrefix + "OtherX", File, Other},   // another user's, in the writer's pattern
        {TemporaryPrefix + "Short", File, Saver},    // five letters
        {TemporaryPrefix + "Longer7", File, Saver},  // seven
        {TemporaryPrefix + "Bad_ch", File, Saver},   // a letter the writer never uses
        {TemporaryPrefix + "Linked", Link, Saver},       {TemporaryPrefix + "Folder", Folder, Saver},
        {TemporaryPrefix + "InUse9", LockedFile, Saver},
    };
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.name);
        const fs::path folder = MakeFolder(dir_ / "shared", setting.folderMode, Root, SharedGroup);
        const uid_t other = UserB;
        const gid_t group = setting.saver == Root ? Root : SharedGroup;
        MakeFile(folder / "linked-target.txt", OldContent, 0600, setting.saver, group);
        std::vector<FileDescriptor> locks;
        for (const auto& entry : planted) {
            const fs::path path = folder / entry.name;
            const uid_t owner = entry.owner == Saver ? setting.saver : other;
            switch (entry.kind) {
            case File:
                MakeFile(path, "left by " + std::to_string(owner), 0660, owner, SharedGroup);
                break;
            case LockedFile:
                MakeFile(path, "in use", 0600, owner, group);
                locks.emplace_back(open(path.c_str(), O_RDONLY | O_CLOEXEC));
                ASSERT_EQ(flock(locks.back().Get(), LOCK_EX | LOCK_NB), 0);
                break;
            case Link:
                MakeLink(path, folder / "linked-target.txt", owner);
                break;
            case Folder:
                MakeFolder(path, 0700, owner, group);
                break;
            }
        }
        const std::string stale = TemporaryPrefix + "Stale1";
        std::string before = Snapshot(folder);
        // What must stay: all but the stale file's line.
        const std::size_t staleLine = before.find(stale);
        ASSERT_NE(staleLine, std::string::npos);
        before.erase(staleLine, before.find('\n', staleLine) + 1 - staleLine);

        EXPECT_EQ(SaveAs(setting.saver, folder / "results.txt", setting.groups), "saved");

        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / stale)));
        EXPECT_EQ(ReadFile(folder / "results.txt"), checks::FileLines(Example()));
        fs::remove(folder / "results.txt");
        EXPECT_EQ(Snapshot(folder), before);
        locks.clear();
        fs::remove_all(folder);
    }
}

}  // namespace
}  // namespace lexitally
