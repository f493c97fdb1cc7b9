// Apply, then undo, with the Nth file operation failing, for every N until the road runs
// through: the game files end as they were or are restored byte for byte, and no backup is lost
// while a game file differs from it.
#include <gtest/gtest.h>

#include <filesystem>

#include "io/faults.h"
#include "updatefixture.h"
#include "updates/applyupdates.h"
#include "updates/backup.h"

namespace dp {
namespace {

using test::fileexists;
using test::readfile;
using test::writefile;

struct Pair {
    std::string league;
    std::string player;
    bool operator==(const Pair&) const = default;
};

class FaultSweepTest : public test::UpdateFixture {
  protected:
    void SetUp() override {
        load(test::standardleague(3, 4, 40));
        original = current();
        UpdateContents first = contentsof(1);
        std::swap(first.ids[1], first.ids[2]);
        first.positions[3] = 7;
        first.lastNames[4] = "Renamed";
        writeupdate(1, first);
        writefile(state->inputFolder + "spring.D02", "short");
    }

    Pair current() const { return {leaguebytes(), playerbytes()}; }
    Pair backups() const {
        return {readfile(state->leagueBackupPath), readfile(state->playerBackupPath)};
    }
    void setgame(const Pair& pair) {
        writefile(leaguepath(), pair.league);
        writefile(playerpath(), pair.player);
    }
    void setbackups(const Pair& pair) {
        std::filesystem::create_directories(backupfolder);
        writefile(state->leagueBackupPath, pair.league);
        writefile(state->playerBackupPath, pair.player);
    }
    // A second team's file, for a run that changes the league again.
    void addsecondfile() {
        UpdateContents third = contentsof(3);
        std::swap(third.ids[5], third.ids[6]);
        std::swap(third.firstNames[5], third.firstNames[6]);
        std::swap(third.lastNames[5], third.lastNames[6]);
        std::swap(third.positions[5], third.positions[6]);
        third.firstNames[7] = "Again";
        writeupdate(3, third);
    }

    bool temporaryfilesleft() const {
        for (const std::string& folder : {leaguefolder, backupfolder, state->inputFolder}) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                if (entry.path().filename().string().find(".dp-") != std::string::npos) return true;
            }
        }
        return false;
    }

    Pair original;
};

TEST_F(FaultSweepTest, FirstRunAndItsUndo) {
    addsecondfile();
    const int descriptors = test::openfiledescriptors();
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " fails");
        setgame(original);
        std::filesystem::remove_all(backupfolder);
        reporter.clear();

        io::faults::arm(n);
        const ApplyResult applied = applyupdatefiles(*state, reporter);
        UndoResult undone;
        if (applied.undo == UndoChange::enable) undone = undolastupdate(*state, reporter);
        const bool failed = io::faults::count() >= n;
        io::faults::disarm();

        EXPECT_EQ(test::openfiledescriptors(), descriptors);
        EXPECT_FALSE(temporaryfilesleft());
        if (!failed) {
            EXPECT_TRUE(applied.status) << applied.status.message();
            EXPECT_TRUE(undone.status) << undone.status.message();
            EXPECT_TRUE(current() == original);
            break;
        }
        EXPECT_FALSE(applied.status && undone.status) << "a failure reported as success";
        if (applied.undo != UndoChange::enable) {
            // The backups could not be made: nothing was touched and no half pair is left.
            EXPECT_EQ(applied.undo, UndoChange::keep);
            EXPECT_TRUE(current() == original);
            EXPECT_FALSE(fileexists(state->leagueBackupPath));
            EXPECT_FALSE(fileexists(state->playerBackupPath));
            continue;
        }
        if (!(current() == original)) {
            ASSERT_TRUE(backups() == original) << "a game file differs and its backup is lost";
            EXPECT_EQ(undone.undo, UndoChange::keep) << "undo must stay available";
            ASSERT_TRUE(undolastupdate(*state, reporter).status);
            EXPECT_TRUE(current() == original);
        }
    }
    EXPECT_GT(n, 30) << "the road has far more operations than that";
}

TEST_F(FaultSweepTest, SecondRunKeepsTheEarlierBackupsUntilItsOwnAreComplete) {
    // A first run, applied cleanly, leaves the backups of the original files.
    ASSERT_TRUE(applyupdatefiles(*state, reporter).status);
    const Pair afterFirst = current();
    ASSERT_TRUE(backups() == original);
    addsecondfile();
    const int descriptors = test::openfiledescriptors();
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " fails");
        setgame(afterFirst);
        setbackups(original);
        reporter.clear();

        io::faults::arm(n);
        const ApplyResult applied = applyupdatefiles(*state, reporter);
        UndoResult undone;
        if (applied.undo == UndoChange::enable) undone = undolastupdate(*state, reporter);
        const bool failed = io::faults::count() >= n;
        io::faults::disarm();

        EXPECT_EQ(test::openfiledescriptors(), descriptors);
        EXPECT_FALSE(temporaryfilesleft());
        if (!failed) {
            EXPECT_TRUE(current() == afterFirst);
            break;
        }
        if (applied.undo != UndoChange::enable) {
            // Undo of the first run is still what the backups hold.
            EXPECT_EQ(applied.undo, UndoChange::keep);
            EXPECT_TRUE(current() == afterFirst);
            EXPECT_TRUE(backups() == original) << "the earlier pair must stay whole";
            continue;
        }
        if (!(current() == afterFirst)) {
            ASSERT_TRUE(backups() == afterFirst) << "a game file differs and its backup is lost";
            ASSERT_TRUE(undolastupdate(*state, reporter).status);
            EXPECT_TRUE(current() == afterFirst);
        }
    }
}

}  // namespace
}  // namespace dp
