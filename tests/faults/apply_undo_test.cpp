// SPDX-License-Identifier: GPL-3.0-or-later
// Apply, then undo, with each file operation failing in turn, from the states a commissioner's
// backup folder can be in: no backups yet, an earlier run's backups, and those with what a
// killed run left beside them. Whatever fails, the game files end as they were, or undo brings
// them back byte for byte; an earlier run's backups stay whole until the new ones are complete;
// and a later run to its end clears away what a failed one left.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "faults/faultsweep.h"
#include "support/leaguefixture.h"
#include "updates/applyupdates.h"
#include "updates/backup.h"
#include "updates/undorun.h"

namespace dp {
namespace {

using test::fileexists;
using test::GameFiles;
using test::readfile;
using test::writefile;

// What the backup folder holds before the run.
enum class Start {
    none,         // no backups: the league's first run
    earlier,      // an earlier run's backups and source record
    interrupted,  // those, and an unfinished backup beside them: a pending league copy and
                  // the temporary file of a half-made player copy
    unplaced,     // an earlier run's backups, the league backup already replaced by a new,
                  // complete pair whose player backup and source record still wait beside them
};

class ApplyUndoFaults : public test::LeagueFixture {
  protected:
    void SetUp() override {
        loadchangedupdate(1);
        original = gamefiles();
        writefile(state->inputFolder + "spring.D02", "short");
        // The earlier run: the league as it left it, and its backups.
        ASSERT_TRUE(applyupdatefiles(*state, reporter).status);
        afterFirst = gamefiles();
        earlierSource = readfile(backupsourcepath(*state));
        std::filesystem::remove_all(backupfolder);
        // This run's second file.
        UpdateContents third = contentsof(3);
        std::swap(third.ids[5], third.ids[6]);
        std::swap(third.firstNames[5], third.firstNames[6]);
        std::swap(third.lastNames[5], third.lastNames[6]);
        std::swap(third.positions[5], third.positions[6]);
        third.firstNames[7] = "Again";
        writeupdate(3, third);
    }

    void setgame(const GameFiles& pair) {
        writefile(leaguepath(), pair.league);
        writefile(playerpath(), pair.player);
        takefilesasread();
    }
    std::vector<std::string> backupfiles() const { return test::backupfolderfiles(backupfolder); }

    // The game files before the run, and the backup folder as start says.
    void prepare(Start start) {
        std::filesystem::remove_all(backupfolder);
        setgame(start == Start::none ? original : afterFirst);
        if (start == Start::none) return;
        std::filesystem::create_directories(backupfolder);
        writefile(state->leagueBackupPath, original.league);
        writefile(state->playerBackupPath, original.player);
        writefile(backupsourcepath(*state), earlierSource);
        if (start == Start::interrupted) {
            writefile(state->leagueBackupPath + ".new", afterFirst.league);
            writefile(state->playerBackupPath + ".new.dp-0123456789abcdef.tmp",
                      afterFirst.player.substr(0, 1000));
        } else if (start == Start::unplaced) {
            writefile(state->leagueBackupPath, afterFirst.league);
            writefile(state->playerBackupPath + ".new", afterFirst.player);
            writefile(backupsourcepath(*state) + ".new", earlierSource);
        }
    }

    GameFiles original;
    GameFiles afterFirst;
    std::string earlierSource;
};

TEST_F(ApplyUndoFaults, EveryFailurePointLosesNothing) {
    struct Case {
        const char* name;
        Start start;
    };
    const Case cases[] = {
        {"the first run", Start::none},
        {"a second run", Start::earlier},
        {"a second run over an unfinished backup", Start::interrupted},
        {"a second run over a complete, unplaced backup", Start::unplaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameFiles before = c.start == Start::none ? original : afterFirst;
        ApplyResult applied;
        UndoResult undone;
        test::FaultRoad road;
        road.folders = {leaguefolder, backupfolder, state->inputFolder};
        road.prepare = [&] {
            prepare(c.start);
            reporter.clear();
            undone = UndoResult{};
        };
        road.run = [&] {
            applied = applyupdatefiles(*state, reporter);
            if (applied.undo == UndoChange::enable) undone = undolastupdate(*state, reporter);
        };
        road.check = [&](bool failed) {
            if (!failed) {
                EXPECT_TRUE(applied.status) << applied.status.message();
                EXPECT_TRUE(undone.status) << undone.status.message();
                EXPECT_TRUE(gamefiles() == before);
                EXPECT_TRUE(backupfiles().empty()) << "undo leaves no backup and no leftover";
                return;
            }
            if (applied.status && undone.status) {
                // Only a failure after both files were restored and flushed (clearing away the
                // backups) leaves the undo a success.
                EXPECT_TRUE(undone.restored && gamefiles() == before)
                    << "a failure reported as success";
            } else {
                // An undo that cannot read a game file asks first (the caller's box).
                bool named = undone.newerFiles &&
                             undone.status.message().find(scratch.path()) != std::string::npos;
                for (const std::string& box : reporter.boxes) {
                    named |= box.find(scratch.path()) != std::string::npos;
                }
                EXPECT_TRUE(named) << "no box names the file that failed: "
                                   << ::testing::PrintToString(reporter.boxes);
            }
            switch (applied.undo) {
                case UndoChange::keep:
                    // The backups could not be made: nothing was touched, and an earlier pair
                    // that was still whole stays whole.
                    EXPECT_TRUE(gamefiles() == before);
                    if (c.start == Start::none) {
                        EXPECT_FALSE(fileexists(state->leagueBackupPath));
                        EXPECT_FALSE(fileexists(state->playerBackupPath));
                    } else if (c.start != Start::unplaced) {
                        EXPECT_TRUE(backuppair() == original) << "the earlier pair must stay whole";
                        EXPECT_EQ(readfile(backupsourcepath(*state)), earlierSource);
                    } else if (!fileexists(backupsourcepath(*state) + ".new")) {
                        EXPECT_TRUE(backuppair() == afterFirst)
                            << "the settled pair must stay whole";
                    } else {
                        // Stopped while it put the complete new pair in place: what is not in
                        // place yet still waits beside the backups, for the next run.
                        const std::string& pending = state->playerBackupPath + ".new";
                        EXPECT_EQ(readfile(fileexists(pending) ? pending : state->playerBackupPath),
                                  afterFirst.player);
                    }
                    break;
                case UndoChange::disable:
                    // The new backups were complete but could not all be put in place: nothing
                    // was written, and undo puts them in place and back (identical files).
                    EXPECT_TRUE(gamefiles() == before);
                    ASSERT_TRUE(undolastupdate(*state, reporter).status);
                    EXPECT_TRUE(gamefiles() == before);
                    break;
                case UndoChange::enable:
                    // A game file differs, or an undo that had begun was stopped (it may have
                    // written everything but the file's length): the next undo finishes it.
                    if (!(gamefiles() == before) || undone.undo == UndoChange::keep) {
                        ASSERT_TRUE(backuppair() == before)
                            << "a game file differs and its backup is lost";
                        EXPECT_EQ(undone.undo, UndoChange::keep) << "undo must stay available";
                        ASSERT_TRUE(undolastupdate(*state, reporter).status);
                        EXPECT_TRUE(gamefiles() == before);
                    }
                    break;
            }
            // Whatever the failed run left, the next run goes through and its undo is whole.
            ASSERT_TRUE(applyupdatefiles(*state, reporter).status)
                << ::testing::PrintToString(reporter.boxes);
            ASSERT_TRUE(undolastupdate(*state, reporter).status);
            EXPECT_TRUE(gamefiles() == before);
            EXPECT_TRUE(backupfiles().empty());
        };
        const int points = test::sweep(road);
        std::printf("  apply and undo, %s: %d failure points\n", c.name, points);
        EXPECT_GT(points, 30) << "the road has far more operations than that";
    }
}

}  // namespace
}  // namespace dp

namespace dp {
namespace {

// An undo the user confirmed over newer files (the game played on after the update), with each
// file operation failing in turn: the newer files are never lost (they are still the game files,
// or whole in the ".replaced" copies), the backups stay until both files are restored, and undo
// again finishes the job.
TEST_F(ApplyUndoFaults, ConfirmedUndoOverNewerFilesLosesNeitherSeason) {
    setgame(original);
    std::filesystem::remove_all(backupfolder);
    ASSERT_TRUE(applyupdatefiles(*state, reporter).status);
    std::vector<std::pair<std::string, std::string>> made;
    for (const std::string& name : backupfiles())
        made.emplace_back(name, readfile(backupfolder + name));
    GameFiles newer = gamefiles();
    newer.league[100] ^= 0x5a;  // the game's next week
    newer.player += std::string(64, 'n');
    const auto replaced = [&] {
        return GameFiles{readfile(state->leagueBackupPath + ".replaced.1"),
                         readfile(state->playerBackupPath + ".replaced.1")};
    };
    UndoResult undone;
    test::FaultRoad road;
    road.folders = {leaguefolder, backupfolder};
    road.prepare = [&] {
        std::filesystem::remove_all(backupfolder);
        std::filesystem::create_directories(backupfolder);
        for (const auto& [name, bytes] : made) writefile(backupfolder + name, bytes);
        writefile(leaguepath(), newer.league);
        writefile(playerpath(), newer.player);
        reporter.clear();
    };
    road.run = [&] { undone = undolastupdate(*state, reporter, IfNewer::keepAndRestore); };
    road.check = [&](bool failed) {
        if (!failed) {
            EXPECT_TRUE(undone.status) << undone.status.message();
            EXPECT_EQ(backupfiles().size(), 2u) << "only the two .replaced files stay";
        } else if (undone.restored) {
            // Both files restored and flushed; only clearing away the backups failed, which is
            // no failure of the undo.
            EXPECT_TRUE(undone.status) << undone.status.message();
            EXPECT_EQ(undone.undo, UndoChange::disable);
        } else {
            EXPECT_FALSE(undone.status) << "a failure reported as success";
            EXPECT_TRUE(gamefiles() == newer || replaced() == newer) << "the newer files are lost";
            EXPECT_TRUE(backuppair() == original)
                << "a backup went before both files were restored";
            EXPECT_EQ(undone.undo, UndoChange::keep);
            ASSERT_TRUE(undolastupdate(*state, reporter, IfNewer::keepAndRestore).status);
            EXPECT_EQ(backupfiles().size(), 2u) << "only the two .replaced files stay";
        }
        EXPECT_TRUE(gamefiles() == original);
        EXPECT_TRUE(replaced() == newer);
    };
    const int points = test::sweep(road);
    std::printf("  confirmed undo over newer files: %d failure points\n", points);
    EXPECT_GT(points, 15);
}

}  // namespace
}  // namespace dp
