// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a league for a use (openleaguefor): what a cut-off run left is brought to a whole state
// before the league is read, the league file's lock comes before the read, a run that holds the
// league is waited for through the view and then refuses, and each use reads what it needs.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <optional>

#include "io/faults.h"
#include "io/files.h"
#include "program/openleague.h"
#include "support/leaguefixture.h"
#include "support/otherlock.h"
#include "updates/applyupdates.h"

namespace dp {
namespace {

using test::readfile;
using test::writefile;

// Counts the waits; gives up at once, or lets the other run's lock go at the second wait.
class CountingWait : public LockWaitView {
  public:
    bool waitforlock(const std::string&, std::chrono::milliseconds) override {
        ++waits;
        if (release && waits == 2) release->reset();
        return keepWaiting;
    }
    void lockwaitended() override { ++ended; }
    int waits = 0;
    int ended = 0;
    bool keepWaiting = false;
    std::optional<test::OtherLock>* release = nullptr;
};

constexpr LeagueUse kUses[] = {LeagueUse::readOnce, LeagueUse::keepOpen, LeagueUse::update,
                               LeagueUse::dryRun};

const char* usename(LeagueUse use) {
    switch (use) {
        case LeagueUse::readOnce:
            return "readOnce";
        case LeagueUse::keepOpen:
            return "keepOpen";
        case LeagueUse::update:
            return "update";
        case LeagueUse::dryRun:
            break;
    }
    return "dryRun";
}

// An update and its dry run hold the league, and are refused it where a cut-off run cannot be
// put back.
bool updates(LeagueUse use) {
    return use == LeagueUse::update || use == LeagueUse::dryRun;
}

class OpenLeagueFor : public test::LeagueFixture {
  protected:
    void SetUp() override {
        loadchangedupdate(1);
        beforeLeague = leaguebytes();
        beforePlayer = playerbytes();
        io::setlockwait(std::chrono::milliseconds(300));
    }
    void TearDown() override { io::setlockwait(io::kDefaultLockWait); }

    // An update run cut off (as by a kill) just after its first write into the league file: the
    // files are a mix, its new backups and record lie beside the old ones.
    void cutoffrun() {
        for (int n = 1;; ++n) {
            std::filesystem::remove_all(backupfolder);
            writefile(leaguepath(), beforeLeague);
            writefile(playerpath(), beforePlayer);
            reopen();
            io::faults::armkill(n);
            (void)applyupdatefiles(*state, reporter);
            const bool reached = io::faults::count() >= n;
            io::faults::disarm();
            ASSERT_TRUE(reached) << "the run never wrote the league file";
            if (leaguebytes() != beforeLeague) break;
        }
        reporter.clear();
    }

    OpenOutcome open(LeagueUse use, ProgramState& fresh, OpenedLeague& opened, LockWaitView& wait) {
        return openleaguefor(use, leaguepath(), fresh, backupfolder, reporter, wait, opened);
    }

    // An open that waited once, the user gave up, and it failed without reading, with one box.
    void expectrefusedafteronewait(OpenOutcome outcome, const CountingWait& wait,
                                   const ProgramState& fresh) {
        EXPECT_EQ(outcome, OpenOutcome::failed);
        EXPECT_EQ(wait.waits, 1);
        EXPECT_EQ(wait.ended, 1);
        EXPECT_FALSE(fresh.league.isloaded());
        EXPECT_EQ(reporter.boxes.size(), 1u) << ::testing::PrintToString(reporter.boxes);
    }

    std::string beforeLeague;
    std::string beforePlayer;
};

// A dry run writes nothing, not even a recovery: it says what the cut-off run left and what an
// update run does about it, and stops, leaving the files and every backup as they are.
TEST_F(OpenLeagueFor, ADryRunTellsOfACutOffRunAndChangesNothing) {
    for (const bool changedSince : {false, true}) {
        SCOPED_TRACE(changedSince ? "the league changed since" : "as the run left it");
        cutoffrun();
        if (changedSince) {
            std::string changed = leaguebytes();
            changed[changed.size() - 1] = static_cast<char>(changed.back() ^ 0x55);
            writefile(leaguepath(), changed);
        }
        const std::string league = leaguebytes();
        const std::string player = playerbytes();
        const auto backups = test::foldersnapshot(backupfolder);
        ProgramState fresh;
        OpenedLeague opened;
        LockWaitView wait;
        EXPECT_EQ(open(LeagueUse::dryRun, fresh, opened, wait), OpenOutcome::failed);
        EXPECT_FALSE(fresh.league.isloaded());
        EXPECT_EQ(leaguebytes(), league);
        EXPECT_EQ(playerbytes(), player);
        EXPECT_TRUE(test::foldersnapshot(backupfolder) == backups) << "the backups were touched";
        ASSERT_EQ(reporter.boxes.size(), 1u) << ::testing::PrintToString(reporter.boxes);
        EXPECT_NE(reporter.boxes.front().find("was cut off. An update run first puts back what it "
                                              "wrote"),
                  std::string::npos)
            << reporter.boxes.front();
        EXPECT_NE(reporter.boxes.front().find("This dry run changed nothing."), std::string::npos);
        reporter.clear();
    }
}

#ifndef _WIN32
// The window's open finds a record and backups that another user planted in a backup folder
// that others may write into (sticky, as /tmp is): it refuses them in its box, writes nothing,
// and opens the league as it is.
TEST_F(OpenLeagueFor, TheWindowsOpenRefusesARecordAnotherUserPlanted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
    constexpr uid_t kOtherUser = 4242;
    const std::string target = scratch.file("profile");
    writefile(target, "the runner's profile\n");
    std::filesystem::remove_all(backupfolder);
    std::filesystem::create_directories(backupfolder);
    ::chmod(backupfolder.c_str(), 01777);
    const std::string record = "DepthPost update record 1\nstage restoring\nleague " + target +
                               "\nplayer " + target +
                               "\nbefore unknown unknown\nafter unknown unknown\nend\n";
    for (const auto& [name, bytes] : {std::pair{"spring.tbf1", std::string("planted")},
                                      std::pair{"spring.tbf2", std::string("planted")},
                                      std::pair{"spring.tbf1.source", record}}) {
        writefile(backupfolder + name, bytes);
        ::lchown((backupfolder + name).c_str(), kOtherUser, kOtherUser);
    }
    ProgramState fresh;
    OpenedLeague opened;
    LockWaitView wait;
    EXPECT_EQ(open(LeagueUse::keepOpen, fresh, opened, wait), OpenOutcome::loaded);
    EXPECT_FALSE(opened.recovery.status);
    ASSERT_EQ(reporter.boxes.size(), 1u) << ::testing::PrintToString(reporter.boxes);
    EXPECT_NE(reporter.boxes.front().find("it belongs to another user"), std::string::npos)
        << reporter.boxes.front();
    EXPECT_EQ(readfile(target), "the runner's profile\n");
    EXPECT_EQ(leaguebytes(), beforeLeague);
    EXPECT_EQ(playerbytes(), beforePlayer);
}
#endif

// The window and an update recover first and then read the league as it was before the cut-off
// run; a command that only reads leaves the backups alone and reads the files as they are. Only
// the uses that may write keep the prints; an update gets both files' bytes back as read, a
// command that only reads the league file's.
TEST_F(OpenLeagueFor, ACutOffRunIsPutBackBeforeTheLeagueIsRead) {
    for (LeagueUse use : {LeagueUse::readOnce, LeagueUse::keepOpen, LeagueUse::update}) {
        SCOPED_TRACE(usename(use));
        cutoffrun();
        const std::string mixed = leaguebytes();
        ProgramState fresh;
        OpenedLeague opened;
        LockWaitView wait;
        ASSERT_EQ(open(use, fresh, opened, wait), OpenOutcome::loaded)
            << ::testing::PrintToString(reporter.boxes);
        if (use == LeagueUse::readOnce) {
            EXPECT_EQ(opened.recovery.what, Recovered::nothing);
            EXPECT_TRUE(reporter.boxes.empty()) << ::testing::PrintToString(reporter.boxes);
            EXPECT_EQ(leaguebytes(), mixed);
            EXPECT_EQ(std::string(opened.leagueBytes.data(), opened.leagueBytes.size()), mixed);
            EXPECT_TRUE(opened.playerBytes.empty());
        } else {
            EXPECT_EQ(opened.recovery.what, Recovered::back);
            ASSERT_EQ(reporter.boxes.size(), 1u);
            EXPECT_EQ(reporter.icons.front(), BoxIcon::warning);
            EXPECT_EQ(leaguebytes(), beforeLeague);
            EXPECT_EQ(playerbytes(), beforePlayer);
        }
        if (updates(use)) {
            // Read after the recovery: the bytes handed back are the files as they are put back.
            EXPECT_EQ(std::string(opened.leagueBytes.data(), opened.leagueBytes.size()),
                      beforeLeague);
            EXPECT_EQ(std::string(opened.playerBytes.data(), opened.playerBytes.size()),
                      beforePlayer);
        } else if (use == LeagueUse::keepOpen) {
            EXPECT_TRUE(opened.leagueBytes.empty());
            EXPECT_TRUE(opened.playerBytes.empty());
        }
        if (use == LeagueUse::keepOpen || use == LeagueUse::update) {
            EXPECT_EQ(fresh.league.leagueFilePrint, io::contentsprint(beforeLeague));
            EXPECT_EQ(fresh.league.playerFilePrint, io::contentsprint(beforePlayer));
        } else {
            EXPECT_FALSE(fresh.league.leagueFilePrint.known());
            EXPECT_FALSE(fresh.league.playerFilePrint.known());
        }
    }
}

// A cut-off run whose league the game changed since cannot be put back: the window opens the
// league (and may offer Undo), an update does not start on it.
TEST_F(OpenLeagueFor, AnUpdateStopsWhereTheCutOffRunCannotBePutBack) {
    for (LeagueUse use : {LeagueUse::keepOpen, LeagueUse::update}) {
        SCOPED_TRACE(usename(use));
        cutoffrun();
        std::string changed = leaguebytes();
        changed[changed.size() - 1] = static_cast<char>(changed.back() ^ 0x55);
        writefile(leaguepath(), changed);
        ProgramState fresh;
        OpenedLeague opened;
        LockWaitView wait;
        const OpenOutcome outcome = open(use, fresh, opened, wait);
        EXPECT_EQ(opened.recovery.what, Recovered::changedSince);
        EXPECT_EQ(leaguebytes(), changed) << "the game's save was overwritten";
        if (updates(use)) {
            EXPECT_EQ(outcome, OpenOutcome::failed);
            EXPECT_FALSE(fresh.league.isloaded());
            ASSERT_FALSE(reporter.boxes.empty());
            EXPECT_NE(reporter.boxes.back().find("The update run was stopped"), std::string::npos)
                << reporter.boxes.back();
        } else {
            EXPECT_EQ(outcome, OpenOutcome::loaded) << ::testing::PrintToString(reporter.boxes);
        }
        reporter.clear();
    }
}

// Another run holding the league file: a shared hold lets the reading uses in at once and makes
// an update and its dry run wait; an exclusive one makes every use wait. A use that waits calls the
// view, and when the user gives up, fails without reading, with a box that names the league file.
TEST_F(OpenLeagueFor, AHeldLeagueIsWaitedForThroughTheViewThenRefused) {
    struct Case {
        bool otherExclusive;
        LeagueUse use;
        bool waits;
    };
    const Case cases[] = {
        {false, LeagueUse::readOnce, false}, {false, LeagueUse::keepOpen, false},
        {false, LeagueUse::update, true},    {false, LeagueUse::dryRun, true},
        {true, LeagueUse::readOnce, true},   {true, LeagueUse::keepOpen, true},
        {true, LeagueUse::update, true},     {true, LeagueUse::dryRun, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(usename(c.use)) + (c.otherExclusive ? ", held" : ", read"));
        reporter.clear();
        const test::OtherLock other(leaguepath(), c.otherExclusive);
        ASSERT_TRUE(other.held());
        ProgramState fresh;
        OpenedLeague opened;
        CountingWait wait;
        const OpenOutcome outcome = open(c.use, fresh, opened, wait);
        if (!c.waits) {
            EXPECT_EQ(outcome, OpenOutcome::loaded) << ::testing::PrintToString(reporter.boxes);
            EXPECT_EQ(wait.waits, 0);
            continue;
        }
        expectrefusedafteronewait(outcome, wait, fresh);
        ASSERT_EQ(reporter.boxes.size(), 1u);
        EXPECT_NE(reporter.boxes.front().find(leaguepath()), std::string::npos)
            << reporter.boxes.front();
        EXPECT_NE(reporter.boxes.front().find("another update of this league is running"),
                  std::string::npos)
            << reporter.boxes.front();
    }
}

#ifndef _WIN32
// A hold of a folder as another run's backup folder lock is on Linux (flock of the folder).
class OtherFolderLock {
  public:
    explicit OtherFolderLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherFolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    OtherFolderLock(const OtherFolderLock&) = delete;
    OtherFolderLock& operator=(const OtherFolderLock&) = delete;
    bool held() const { return held_; }

  private:
    int fd_;
    bool held_ = false;
};

// Counts the waits as CountingWait does; lets the other run's backup folder go at the second.
struct FolderReleasingWait : CountingWait {
    bool waitforlock(const std::string& league, std::chrono::milliseconds waited) override {
        if (waits == 1 && folder != nullptr) folder->reset();
        return CountingWait::waitforlock(league, waited);
    }
    std::optional<OtherFolderLock>* folder = nullptr;
};

// Another run in progress holds the backup folder as well as (or before) the league file: every
// use that recovers waits for it through the view, and when the user gives up, fails with one
// box; when the other run ends meanwhile, the open goes on. A command that only reads does not
// wait for it.
TEST_F(OpenLeagueFor, AHeldBackupFolderIsWaitedForThroughTheView) {
    ASSERT_TRUE(applyupdatefiles(*state, reporter).status);  // the record a run leaves
    for (const bool released : {false, true}) {
        for (LeagueUse use : kUses) {
            SCOPED_TRACE(std::string(usename(use)) + (released ? ", released" : ", held"));
            reporter.clear();
            std::optional<OtherFolderLock> other;
            other.emplace(backupfolder);
            ASSERT_TRUE(other->held());
            ProgramState fresh;
            OpenedLeague opened;
            FolderReleasingWait wait;
            wait.keepWaiting = released;
            wait.folder = &other;
            const OpenOutcome outcome = open(use, fresh, opened, wait);
            if (use == LeagueUse::readOnce || released) {
                EXPECT_EQ(outcome, OpenOutcome::loaded) << ::testing::PrintToString(reporter.boxes);
                EXPECT_EQ(wait.waits, use == LeagueUse::readOnce ? 0 : 2);
                continue;
            }
            expectrefusedafteronewait(outcome, wait, fresh);
        }
    }
}
#endif

// The other run ends while the open waits: the open goes on and loads the league.
TEST_F(OpenLeagueFor, AWaitThatSeesTheLockGoOpensTheLeague) {
    for (LeagueUse use : kUses) {
        SCOPED_TRACE(usename(use));
        std::optional<test::OtherLock> other;
        other.emplace(leaguepath(), true);
        ProgramState fresh;
        OpenedLeague opened;
        CountingWait wait;
        wait.keepWaiting = true;
        wait.release = &other;
        EXPECT_EQ(open(use, fresh, opened, wait), OpenOutcome::loaded)
            << ::testing::PrintToString(reporter.boxes);
        EXPECT_GE(wait.waits, 2);
        EXPECT_EQ(wait.ended, 1);
    }
}

// An update (and its dry run) holds the league file exclusively from the open until its
// OpenedLeague goes, so that no other run writes it between the read and the update's writes (or
// the dry run's check of the bytes it read); the other uses hold nothing once open.
TEST_F(OpenLeagueFor, OnlyAnUpdateKeepsTheLeagueLocked) {
    for (LeagueUse use : kUses) {
        SCOPED_TRACE(usename(use));
        {
            ProgramState fresh;
            OpenedLeague opened;
            LockWaitView wait;
            ASSERT_EQ(open(use, fresh, opened, wait), OpenOutcome::loaded);
            EXPECT_EQ(test::OtherLock::taken(leaguepath(), false), updates(use));
        }
        EXPECT_FALSE(test::OtherLock::taken(leaguepath(), false));
    }
}

// Only a league read with its prints can be shown to be still as read before a run writes it: a
// run that writes refuses a league opened to be read or for a dry run, and changes nothing.
TEST_F(OpenLeagueFor, OnlyALeagueReadWithItsPrintsIsWritten) {
    for (LeagueUse use : kUses) {
        SCOPED_TRACE(usename(use));
        writefile(leaguepath(), beforeLeague);
        writefile(playerpath(), beforePlayer);
        std::filesystem::remove_all(backupfolder);
        reporter.clear();
        ProgramState fresh;
        OpenedLeague opened;
        LockWaitView wait;
        ASSERT_EQ(open(use, fresh, opened, wait), OpenOutcome::loaded);
        fresh.inputFolder = state->inputFolder;
        const ApplyResult result = applyupdatefiles(fresh, reporter);
        const bool printed = use == LeagueUse::keepOpen || use == LeagueUse::update;
        EXPECT_EQ(static_cast<bool>(result.status), printed) << result.status.message();
        EXPECT_EQ(result.applied, printed ? 1 : 0);
        EXPECT_EQ(leaguebytes() != beforeLeague, printed);
        if (!printed) {
            EXPECT_EQ(playerbytes(), beforePlayer);
            EXPECT_FALSE(std::filesystem::exists(backupfolder)) << "a backup was made";
        }
    }
}

}  // namespace
}  // namespace dp
