// SPDX-License-Identifier: GPL-3.0-or-later
// Backup and undo: where the backups live, the road update -> undo, and undo's failures.
#include "updates/backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "io/text.h"
#include "league/leaguefile.h"
#include "support/leaguefixture.h"
#include "updates/applyupdates.h"
#include "updates/runrecord.h"
#include "updates/undorun.h"

namespace dp {
namespace {

using test::fileexists;
using test::readfile;
using test::writefile;

// The folder is passed with and without its final separator, and both spellings must give the same
// two paths. The league file's backup ends in .tbf1 and the player file's in .tbf2, both named
// after leagueName.
TEST(BackupPaths, AreTheLeagueNameInTheDataFolder) {
    ProgramState state;
    state.league.leagueName = "spring";
#ifdef _WIN32
    for (const char* folder : {"C:\\tools\\dp", "C:\\tools\\dp\\"}) {
        setbackuppaths(state, folder);
        EXPECT_EQ(state.leagueBackupPath, "C:\\tools\\dp\\spring.tbf1");
        EXPECT_EQ(state.playerBackupPath, "C:\\tools\\dp\\spring.tbf2");
    }
#else
    for (const char* folder : {"/tools/dp", "/tools/dp/"}) {
        setbackuppaths(state, folder);
        EXPECT_EQ(state.leagueBackupPath, "/tools/dp/spring.tbf1");
        EXPECT_EQ(state.playerBackupPath, "/tools/dp/spring.tbf2");
    }
#endif
}

class UndoTest : public test::LeagueFixture {
  protected:
    void SetUp() override {
        loadchangedupdate(2);
        leagueBefore = leaguebytes();
        playerBefore = playerbytes();
    }

    // Applies the waiting updates and insists that the run leaves an undo behind. A failed ASSERT
    // returns from this helper alone, so the calling test records the failure but runs on.
    void apply() {
        ApplyResult result = applyupdatefiles(*state, reporter);
        ASSERT_TRUE(result.status) << result.status.message();
        ASSERT_EQ(result.undo, UndoChange::enable);
    }

    // True when both files hold their starting bytes. One differing file is enough to make it
    // false, so ASSERT_FALSE(unchanged()) shows that at least one file changed, not that both did.
    bool unchanged() const {
        return leaguebytes() == leagueBefore && playerbytes() == playerBefore;
    }

    // The bytes of both game files as loaded, before any update. Several tests write them back to
    // start a fresh round.
    std::string leagueBefore;
    std::string playerBefore;
};

TEST_F(UndoTest, RestoresBothFilesByteForByteAndRemovesTheBackups) {
    apply();
    ASSERT_FALSE(unchanged());
    // The update run reports through the same reporter. Clearing it here makes the empty lines and
    // boxes checked at the end speak for the undo alone.
    reporter.clear();
    UndoResult undo = undolastupdate(*state, reporter);
    EXPECT_TRUE(undo.status) << undo.status.message();
    EXPECT_TRUE(undo.restored);
    // The undo uses up its backups, so the caller is told to switch the undo command off again.
    EXPECT_EQ(undo.undo, UndoChange::disable);
    EXPECT_TRUE(unchanged());
    EXPECT_FALSE(fileexists(state->leagueBackupPath));
    EXPECT_FALSE(fileexists(state->playerBackupPath));
    EXPECT_TRUE(reporter.lines.empty());
    EXPECT_TRUE(reporter.boxes.empty());
}

TEST_F(UndoTest, AfterTwoRunsBringsBackTheFilesAsAfterTheFirst) {
    apply();
    // This snapshot belongs between the two runs: the second run backs up the files as they stand
    // here, and its backup takes the place of the first. Undo therefore goes back one run, not to
    // the start.
    const std::string leagueAfterFirst = leaguebytes();
    const std::string playerAfterFirst = playerbytes();
    UpdateContents second = contentsof(3);
    std::swap(second.ids[2], second.ids[4]);
    writeupdate(3, second);
    apply();
    ASSERT_TRUE(undolastupdate(*state, reporter).status);
    EXPECT_TRUE(leaguebytes() == leagueAfterFirst);
    EXPECT_TRUE(playerbytes() == playerAfterFirst);
}

// The game played on after the update (both files rewritten): undo tells instead of restoring,
// also after a run in which an update file could not be read; confirmed, it keeps the newer
// files as the ".replaced" files, then restores.
TEST_F(UndoTest, OverNewerFilesTellsFirstAndKeepsThemWhenConfirmed) {
    writefile(state->inputFolder + "spring.D03", std::string((1 << 20) + 1, 'x'));  // unreadable
    ApplyResult run = applyupdatefiles(*state, reporter);
    ASSERT_FALSE(run.status) << "the unreadable file is a fault";
    ASSERT_EQ(run.undo, UndoChange::enable);
    std::string leagueNewer = leaguebytes();
    leagueNewer[40] ^= 1;
    const std::string playerNewer = playerbytes() + "week 2";
    writefile(leaguepath(), leagueNewer);
    writefile(playerpath(), playerNewer);
    reporter.clear();

    UndoResult refused = undolastupdate(*state, reporter);
    EXPECT_TRUE(refused.newerFiles);
    EXPECT_FALSE(refused.status);
    EXPECT_EQ(refused.undo, UndoChange::keep);
    EXPECT_TRUE(reporter.boxes.empty()) << "the caller asks or refuses";
    EXPECT_EQ(refused.status.message().rfind("The league has changed since the update: ", 0), 0u);
    EXPECT_EQ(leaguebytes(), leagueNewer);
    EXPECT_EQ(playerbytes(), playerNewer);
    EXPECT_TRUE(fileexists(state->leagueBackupPath));

    UndoResult confirmed = undolastupdate(*state, reporter, IfNewer::keepAndRestore);
    ASSERT_TRUE(confirmed.status) << confirmed.status.message();
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(confirmed.kept.league, state->leagueBackupPath + ".replaced.1");
    EXPECT_EQ(readfile(confirmed.kept.league), leagueNewer);
    EXPECT_EQ(readfile(confirmed.kept.player), playerNewer);
    EXPECT_FALSE(fileexists(state->leagueBackupPath));
    EXPECT_FALSE(fileexists(backupsourcepath(*state)));
}

TEST_F(UndoTest, BackupFolderIsCreatedOnDemand) {
    // The paths are changed before the run because the backup is written during it. The test
    // itself makes neither of the two folder levels.
    setbackuppaths(*state, scratch.file("data/DepthPost/"));
    apply();
    EXPECT_TRUE(readfile(state->leagueBackupPath) == leagueBefore);
    EXPECT_TRUE(readfile(state->playerBackupPath) == playerBefore);
}

// Undo needs both backups. With either one gone it must leave the game files as they are and keep
// the other backup.
TEST_F(UndoTest, MissingBackupRestoresNothingAndKeepsTheOther) {
    for (bool leagueMissing : {true, false}) {
        SCOPED_TRACE(leagueMissing ? "league backup missing" : "player backup missing");
        writefile(leaguepath(), leagueBefore);
        writefile(playerpath(), playerBefore);
        // The test has just rewritten both files behind the program's back. This makes the files
        // now on disk count as the ones that were read, so that the next run accepts them. The
        // update written once by SetUp() serves both rounds.
        takefilesasread();
        apply();
        const std::string leagueAfter = leaguebytes();
        const std::string& gone = leagueMissing ? state->leagueBackupPath : state->playerBackupPath;
        const std::string& kept = leagueMissing ? state->playerBackupPath : state->leagueBackupPath;
        // One backup is deleted after a complete run, so the pair was whole and the record beside
        // it still describes two files.
        std::filesystem::remove(gone);
        reporter.clear();
        UndoResult undo = undolastupdate(*state, reporter);
        EXPECT_FALSE(undo.status);
        EXPECT_FALSE(undo.restored);
        EXPECT_EQ(undo.undo, UndoChange::keep);
        EXPECT_TRUE(leaguebytes() == leagueAfter) << "nothing restored";
        EXPECT_TRUE(fileexists(kept));
        EXPECT_EQ(reporter.boxes,
                  (std::vector<std::string>{"DepthPost: " + gone +
                                            ": cannot restore: the backup file is missing. "
                                            "Nothing was restored. The other backup is kept."}));
    }
}

TEST_F(UndoTest, AGameFileThatCannotBeWrittenRestoresNothingAndKeepsBothBackups) {
    apply();
    const std::string leagueAfter = leaguebytes();
    const std::string playerAfter = playerbytes();
    // The player file's place is taken by a folder: it cannot be written, so neither file is.
    std::filesystem::remove(playerpath());
    // The child folder makes the player file's place a folder that is not empty, which a plain
    // remove cannot clear out of the way.
    std::filesystem::create_directories(playerpath() + "/blocker");
    UndoResult undo = undolastupdate(*state, reporter);
    EXPECT_FALSE(undo.status);
    EXPECT_FALSE(undo.restored);
    EXPECT_EQ(undo.undo, UndoChange::keep);
    // The league file could have been written. That it still holds the updated bytes shows that
    // undo checks both files before it restores either.
    EXPECT_TRUE(leaguebytes() == leagueAfter) << "nothing is restored unless both can be";
    EXPECT_TRUE(readfile(state->leagueBackupPath) == leagueBefore);
    EXPECT_TRUE(readfile(state->playerBackupPath) == playerBefore);
    EXPECT_EQ(reporter.boxes,
              (std::vector<std::string>{"DepthPost: " + playerpath() +
                                        ": cannot read: it is a folder. Nothing was restored. "
                                        "Both backups are kept."}));

    // remove_all is needed because the folder has a child.
    std::filesystem::remove_all(playerpath());
    // The player file must come back exactly as the update left it. Any other bytes would count as
    // newer files, and the undo below does not confirm a restore over those.
    writefile(playerpath(), playerAfter);
    reporter.clear();
    EXPECT_TRUE(undolastupdate(*state, reporter).status) << "the kept backups still undo";
    EXPECT_TRUE(unchanged());
}

TEST_F(UndoTest, WhatAKilledBackupLeftNeverMakesUndoMixTwoPairs) {
    // A killed run's backup: the earlier pair (from before the update below) and beside it
    // the new pair as far as it got. Undo must restore one pair whole, never one file of each.
    apply();
    const std::string leagueAfter = leaguebytes();
    const std::string playerAfter = playerbytes();
    const std::string source = readfile(backupsourcepath(*state));
    // The record a run made whose new pair holds the files as they are now.
    std::optional<RunRecord> record = parserecord(source);
    ASSERT_TRUE(record);
    record->leagueBefore = io::contentsprint(leagueAfter);
    record->playerBefore = io::contentsprint(playerAfter);
    const std::string newSource = recordtext(*record);
    const std::string tmp = ".dp-0123456789abcdef.tmp";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> left;  // suffix, what it holds
        bool newPair;  // undo restores the new pair (the files as they are) or the earlier one
        // New backups without their record: the first undo only says that a run was cut off
        // before it wrote anything (and clears them away); the next one undoes the last run.
        bool cutOffFirst = false;
    };
    const Case cases[] = {
        {"killed while copying the league file", {{".tbf1.new" + tmp, "half"}}, false},
        {"killed while copying the player file",
         {{".tbf1.new", leagueAfter}, {".tbf2.new" + tmp, "half"}},
         false,
         true},
        {"killed before the source record",
         {{".tbf1.new", leagueAfter}, {".tbf2.new", playerAfter}},
         false,
         true},
        {"killed after the source record",
         {{".tbf1.new", leagueAfter}, {".tbf2.new", playerAfter}, {".tbf1.source.new", newSource}},
         true},
        {"killed between the renames",
         {{".tbf1", leagueAfter}, {".tbf2.new", playerAfter}, {".tbf1.source.new", newSource}},
         true},
        // The two renames are flushed together, so a crash may keep either without the other.
        {"the player file's rename kept, the league file's lost",
         {{".tbf2", playerAfter}, {".tbf1.new", leagueAfter}, {".tbf1.source.new", newSource}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writefile(leaguepath(), leagueAfter);
        writefile(playerpath(), playerAfter);
        writefile(state->leagueBackupPath, leagueBefore);
        writefile(state->playerBackupPath, playerBefore);
        writefile(backupsourcepath(*state), source);
        for (const auto& [suffix, bytes] : c.left)
            writefile(backupfolder + "spring" + suffix, bytes);
        reporter.clear();
        if (c.cutOffFirst) {
            ASSERT_TRUE(undolastupdate(*state, reporter).status) << reporter.boxes.front();
            EXPECT_TRUE(leaguebytes() == leagueAfter) << "a run that wrote nothing undid another";
            EXPECT_TRUE(playerbytes() == playerAfter);
            ASSERT_EQ(reporter.boxes.size(), 1u);
            EXPECT_NE(reporter.boxes.front().find("was cut off before it wrote anything"),
                      std::string::npos)
                << reporter.boxes.front();
            EXPECT_FALSE(fileexists(backupfolder + "spring.tbf1.new"));
            reporter.clear();
        }
        ASSERT_TRUE(undolastupdate(*state, reporter).status) << reporter.boxes.front();
        EXPECT_TRUE(leaguebytes() == (c.newPair ? leagueAfter : leagueBefore));
        EXPECT_TRUE(playerbytes() == (c.newPair ? playerAfter : playerBefore));
        EXPECT_TRUE(test::backupfolderfiles(backupfolder).empty()) << "leftovers are cleared away";
    }
}

TEST_F(UndoTest, RefusesTheBackupsOfAnotherLeagueOfTheSameName) {
    // Another "spring" in another folder shares the backup names; its update run came last.
    std::filesystem::create_directories(scratch.file("elsewhere"));
    test::TestLeague otherLeague = test::standardleague(2, 4, 30);
    otherLeague.title = "Elsewhere";
    ProgramState other;
    ASSERT_TRUE(test::openedleague(otherLeague.write(scratch.file("elsewhere/"), "spring"), other,
                                   backupfolder));
    other.inputFolder = scratch.file("in/");
    ASSERT_EQ(state->leagueBackupPath, other.leagueBackupPath);
    ASSERT_TRUE(applyupdatefiles(other, reporter).status);
    std::string otherFile;
    std::string thisFile;
    ASSERT_TRUE(io::resolvedpath(other.league.leagueFilePath, otherFile));
    ASSERT_TRUE(io::resolvedpath(leaguepath(), thisFile));
    const std::optional<RunRecord> record = parserecord(readfile(backupsourcepath(other)));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->leagueFile, otherFile);

    reporter.clear();
    UndoResult undo = undolastupdate(*state, reporter);
    EXPECT_FALSE(undo.status);
    EXPECT_EQ(undo.undo, UndoChange::keep);
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(reporter.boxes,
              (std::vector<std::string>{
                  "DepthPost: " + backupsourcepath(*state) +
                  ": these backups are of an update run of " + otherFile + ", not of " + thisFile +
                  ": nothing was changed. Open that league to finish or undo its run, or move "
                  "spring.tbf1, spring.tbf2 and their records out of " +
                  io::folderofpath(backupsourcepath(*state)) +
                  ". Nothing was restored. Both backups are kept."}));
    EXPECT_TRUE(undolastupdate(other, reporter).status) << "the other league's undo still works";
    EXPECT_FALSE(fileexists(backupsourcepath(other)));
}

// Each confirmed undo keeps the files it replaces as a pair of its own: a second one never
// overwrites the first.
TEST_F(UndoTest, TwoConfirmedUndosKeepTwoPairs) {
    std::vector<std::pair<std::string, std::string>> newer;
    for (int week = 1; week <= 2; ++week) {
        SCOPED_TRACE("week " + std::to_string(week));
        writefile(leaguepath(), leagueBefore);
        writefile(playerpath(), playerBefore);
        takefilesasread();
        apply();
        std::string league = leaguebytes();
        league[40] = static_cast<char>(league[40] ^ week);
        const std::string player = playerbytes() + "week " + std::to_string(week);
        writefile(leaguepath(), league);
        writefile(playerpath(), player);
        newer.emplace_back(league, player);
        const UndoResult undone = undolastupdate(*state, reporter, IfNewer::keepAndRestore);
        ASSERT_TRUE(undone.status) << undone.status.message();
        EXPECT_EQ(undone.kept.league,
                  state->leagueBackupPath + ".replaced." + std::to_string(week));
        EXPECT_TRUE(unchanged());
    }
    for (std::size_t k = 0; k < newer.size(); ++k) {
        const std::string suffix = ".replaced." + std::to_string(k + 1);
        EXPECT_EQ(readfile(state->leagueBackupPath + suffix), newer[k].first);
        EXPECT_EQ(readfile(state->playerBackupPath + suffix), newer[k].second);
    }
}

// Undo needs only the backups and their record: a league file that the game left empty or with
// its header zeroed is undone (it counts as changed, so only when confirmed), and kept.
TEST_F(UndoTest, ADamagedLeagueFileIsUndone) {
    const struct {
        const char* name;
        std::string (*damage)(std::string);
    } cases[] = {
        {"cut to 0 bytes", [](std::string) { return std::string(); }},
        {"its header zeroed",
         [](std::string bytes) { return bytes.replace(0, 64, std::string(64, '\0')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(backupfolder);
        writefile(leaguepath(), leagueBefore);
        writefile(playerpath(), playerBefore);
        takefilesasread();
        apply();
        const std::string damaged = c.damage(leaguebytes());
        writefile(leaguepath(), damaged);
        const UndoTarget target = undotargetofpath(leaguepath(), backupfolder);
        const UndoResult refused = UndoRun(target, reporter, IfNewer::refuse).run();
        EXPECT_TRUE(refused.newerFiles) << refused.status.message();
        EXPECT_EQ(leaguebytes(), damaged);
        const UndoResult undone = UndoRun(target, reporter, IfNewer::keepAndRestore).run();
        ASSERT_TRUE(undone.status) << undone.status.message();
        EXPECT_TRUE(unchanged());
        EXPECT_EQ(readfile(undone.kept.league), damaged);
    }
}

// The record names the league by the file itself: another spelling of the same file (through a
// link, with "..") undoes it, and a league that a text-normalised spelling would confuse with it
// is refused even when confirmed.
TEST_F(UndoTest, TheRecordNamesTheLeagueByTheFileNotBySpelling) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need rights most Windows users lack, and mingw's library "
                    "cannot make them";
#endif
    namespace fs = std::filesystem;
    fs::create_directories(scratch.file("a/sub"));
    fs::create_directories(scratch.file("b/spring"));
    fs::create_directories(scratch.file("a/spring"));
    fs::create_symlink(scratch.file("a/sub"), scratch.file("b/cur"));
    test::TestLeague same = test::standardleague(3, 4, 40);
    const std::string a = same.write(scratch.file("a/spring/"), "spring");
    const std::string b = same.write(scratch.file("b/spring/"), "spring");
    ProgramState league;
    ASSERT_TRUE(test::openedleague(a, league, backupfolder));
    league.inputFolder = state->inputFolder;
    ASSERT_TRUE(applyupdatefiles(league, reporter).status);
    const std::string aNow = readfile(a);
    ASSERT_NE(aNow, readfile(b));

    // b/cur/.. is a/, not b/: the kernel's answer, not the text's.
    const std::string spelling = scratch.file("b/cur/../spring/spring.lge");
    const UndoResult otherLeague =
        UndoRun(undotargetofpath(b, backupfolder), reporter, IfNewer::keepAndRestore).run();
    EXPECT_FALSE(otherLeague.status);
    EXPECT_FALSE(otherLeague.restored);
    EXPECT_NE(readfile(b), aNow) << "league A's backups went into league B";
    const UndoResult undone =
        UndoRun(undotargetofpath(spelling, backupfolder), reporter, IfNewer::refuse).run();
    ASSERT_TRUE(undone.status) << undone.status.message();
    EXPECT_NE(readfile(a), aNow) << "league A was not undone";
    EXPECT_EQ(readfile(a), readfile(b)) << "both leagues were the same before the run";
}

#ifndef _WIN32
// Between undo's checks and its writes another user swaps the league file for a link to a file
// of the runner's: undo writes through the descriptors it checked, so it finds the swap and
// writes nothing anywhere.
TEST_F(UndoTest, ALeagueFileSwappedForALinkBeforeTheRestoreIsNeverWrittenThrough) {
    apply();
    const std::string leagueNow = leaguebytes();
    const std::string victim = backupfolder + "../victim.txt";
    writefile(victim, "the runner's own file\n");
    setpausebeforerestore([&] {
        std::filesystem::rename(leaguepath(), leaguepath() + ".moved");
        std::filesystem::create_symlink(victim, leaguepath());
    });
    reporter.clear();
    const UndoResult undo = undolastupdate(*state, reporter);
    setpausebeforerestore({});
    EXPECT_FALSE(undo.status);
    EXPECT_FALSE(undo.restored);
    EXPECT_EQ(readfile(victim), "the runner's own file\n");
    EXPECT_EQ(readfile(leaguepath() + ".moved"), leagueNow);
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_NE(reporter.boxes.front().find("has put a new file in its place"), std::string::npos)
        << reporter.boxes.front();
    EXPECT_TRUE(fileexists(state->leagueBackupPath)) << "the backups went";
    // The restore never began: no later command finishes it through the link.
    reporter.clear();
    const UndoResult next = undolastupdate(*state, reporter);
    EXPECT_TRUE(next.newerFiles) << "the next undo did not ask first";
    EXPECT_EQ(readfile(victim), "the runner's own file\n");
}

// The game saves the league in place (the same file) between undo's look at it and the restore:
// undo writes nothing and leaves the record as it was, so the game's save is not overwritten now
// or by the next command without asking.
TEST_F(UndoTest, AGameSaveInPlaceBeforeTheRestoreIsNotOverwritten) {
    apply();
    std::string saved = leaguebytes();
    saved[50] = static_cast<char>(saved[50] ^ 0x42);
    setpausebeforerestore([&] {
        std::FILE* file = std::fopen(leaguepath().c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        std::fseek(file, 50, SEEK_SET);
        std::fputc(static_cast<unsigned char>(saved[50]), file);
        std::fclose(file);
    });
    reporter.clear();
    const UndoResult undo = undolastupdate(*state, reporter);
    setpausebeforerestore({});
    EXPECT_FALSE(undo.status);
    EXPECT_EQ(leaguebytes(), saved) << "the game's save was overwritten";
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_NE(reporter.boxes.front().find("has written the file since it was read"),
              std::string::npos)
        << reporter.boxes.front();
    reporter.clear();
    const UndoResult next = undolastupdate(*state, reporter);
    EXPECT_TRUE(next.newerFiles) << "the next undo did not ask first";
    EXPECT_EQ(leaguebytes(), saved);
}
#endif

}  // namespace
}  // namespace dp
