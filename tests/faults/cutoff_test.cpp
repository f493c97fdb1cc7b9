// SPDX-License-Identifier: GPL-3.0-or-later
// Sequences, not single commands: an update run or an undo cut off at every one of its file
// operations (from there on nothing it does reaches the files, as when the process is killed),
// then each command a commissioner would plausibly run next: undo; the update run again with the
// same folder; an update run with an empty folder; the window's open and F12; the window's open
// and Undo. Afterwards the game files are one whole state (the league before the run or after
// it, never a mix), the league as it was before the cut-off run can still be had (in the files
// or in the backups) unless the run had finished, and a cut-off undo is always finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "io/faults.h"
#include "program/maincommands.h"
#include "support/leaguefixture.h"
#include "support/recordingview.h"
#include "updates/applyupdates.h"
#include "updates/backup.h"
#include "updates/history.h"
#include "updates/runrecord.h"
#include "updates/undorun.h"

namespace dp {
namespace {

using test::fileexists;
using test::GameFiles;
using test::readfile;
using test::RecordingView;
using test::writefile;

enum class Next { undo, applySame, applyEmpty, windowUpdate, windowUndo, restoreAgain };

class CutOff : public test::LeagueFixture {
  protected:
    // The window program started anew (a new process that knows only the files), with its
    // settings and the fixture's backup folder.
    struct Window {
        explicit Window(CutOff& fixture)
            : settings(fixture.scratch.file("depthpost.ini"), fixture.reporter),
              commands(
                  state, settings, fixture.reporter, view,
                  ProgramPlaces{fixture.scratch.path(), settings.path(), fixture.backupfolder}) {
            commands.startup();
        }
        ProgramState state;
        Settings settings;
        RecordingView view;
        MainCommands commands;
    };

    void SetUp() override {
        loadchangedupdate(1);
        inbox = state->inputFolder;
        emptyInbox = scratch.file("empty/");
        std::filesystem::create_directories(emptyInbox);
        before = gamefiles();
        UpdateContents third = contentsof(3);
        std::swap(third.ids[5], third.ids[6]);
        third.firstNames[7] = "Again";
        writeupdate(3, third);
        ASSERT_TRUE(applyupdatefiles(*state, reporter).status);
        after = gamefiles();
        ASSERT_FALSE(after == before);
        doneRecord = readfile(backupsourcepath(*state));
        oldEntry = readfile(historyfolder(backupfiles(*state)) + "/run-000001");
        // A second run's file, for the restore of the first run from the history.
        secondInbox = scratch.file("second/");
        std::filesystem::create_directories(secondInbox);
        state->inputFolder = secondInbox;
        UpdateContents second = contentsof(2);
        std::swap(second.ids[2], second.ids[3]);
        second.lastNames[5] = "Later";
        writeupdate(2, second);
        state->inputFolder = inbox;
    }

    // Two runs, the first with inbox and the second with secondInbox: the league after both,
    // whose history keeps runs 1 and 2, for a restore of the league as it was before run 1.
    void preparerestore() {
        std::filesystem::remove_all(backupfolder);
        setgame(before);
        reopen();
        ASSERT_TRUE(applyupdatefiles(*state, reporter).status);
        state->inputFolder = secondInbox;
        ASSERT_TRUE(applyupdatefiles(*state, reporter).status);
        state->inputFolder = inbox;
        reporter.clear();
    }
    // The kept pairs in the backup folder, as their bytes.
    std::vector<GameFiles> keptpairs() const {
        std::vector<GameFiles> pairs;
        for (int k = 1; fileexists(state->leagueBackupPath + ".replaced." + std::to_string(k));
             ++k) {
            const std::string suffix = ".replaced." + std::to_string(k);
            pairs.push_back({readfile(state->leagueBackupPath + suffix),
                             readfile(state->playerBackupPath + suffix)});
        }
        return pairs;
    }
    // A restore of run 1 (record stage restoring, run 1) is pending or in place.
    bool restorebegun() const {
        for (const std::string& path :
             {backupsourcepath(*state), backupfiles(*state).pendingRecord}) {
            if (!fileexists(path)) continue;
            const std::optional<RunRecord> record = parserecord(readfile(path));
            if (record && record->historyRun == 1 && record->stage != RunStage::done) return true;
        }
        return false;
    }

    // Cuts a restore of run 1 off at every operation, runs next after it, and checks what is
    // left: a whole state; a restore that had begun is finished and the files it replaced are
    // kept; the history keeps both runs, whole.
    void sweeprestore(Next next, const char* name) {
        SCOPED_TRACE(name);
        preparerestore();
        const GameFiles latest = gamefiles();
        ASSERT_FALSE(latest == after || latest == before);
        int points = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE("cut off before operation " + std::to_string(n));
            preparerestore();
            io::faults::armkill(n);
            (void)undotorun(*state, reporter, 1, IfNewer::keepAndRestore);
            const bool reached = io::faults::count() >= n;
            io::faults::disarm();
            if (!reached) break;
            ++points;
            const bool begun = restorebegun() || gamefiles() == before;
            reporter.clear();
            runnext(next);
            const GameFiles now = gamefiles();
            ASSERT_TRUE(now == before || now == after || now == latest)
                << "the league is a mix of states: " << ::testing::PrintToString(reporter.boxes);
            if (begun || next == Next::restoreAgain) {
                EXPECT_TRUE(now == before) << "a begun restore was not finished: "
                                           << ::testing::PrintToString(reporter.boxes);
                const std::vector<GameFiles> kept = keptpairs();
                EXPECT_TRUE(std::find(kept.begin(), kept.end(), latest) != kept.end())
                    << "the files the restore replaced are lost";
            } else {
                const bool undoes = next == Next::undo || next == Next::windowUndo;
                EXPECT_TRUE(now == latest || (undoes && now == after))
                    << ::testing::PrintToString(reporter.boxes);
            }
            const History kept = readhistory(historyfolder(backupfiles(*state)));
            EXPECT_TRUE(kept.status && kept.damaged.empty());
            ASSERT_GE(kept.entries.size(), 2u);
            EXPECT_EQ(kept.entries[kept.entries.size() - 1].number, 1);
            EXPECT_EQ(kept.entries[kept.entries.size() - 2].number, 2);
            if (::testing::Test::HasFatalFailure()) return;
        }
        std::printf("  %-52s %3d points\n", name, points);
        EXPECT_GT(points, 10);
    }

    void setgame(const GameFiles& pair) {
        writefile(leaguepath(), pair.league);
        writefile(playerpath(), pair.player);
    }
    // The files before the cut-off command: the league before the run and no backups, or after
    // the run with its backups, for an undo.
    // The history keeps one earlier run and is to keep one: a run that gets as far as placing its
    // backups prunes it.
    void prepare(bool forUndo) {
        std::filesystem::remove_all(backupfolder);
        setgame(forUndo ? after : before);
        const std::string history = historyfolder(backupfiles(*state));
        std::filesystem::create_directories(history);
        writefile(history + "/run-000001", oldEntry);
        if (forUndo) {
            writefile(state->leagueBackupPath, before.league);
            writefile(state->playerBackupPath, before.player);
            writefile(backupsourcepath(*state), doneRecord);
        }
        reopen();
        state->keptRuns = 1;
        reporter.clear();
    }
    // After the next command: the history is whole, holds no leftover of the cut-off run, and
    // keeps at least one run.
    void expectwholehistory() const {
        for (const std::string& name : test::backupfolderfiles(backupfolder)) {
            EXPECT_EQ(name.find(".history/"), std::string::npos) << name << " was left";
        }
        const History kept = readhistory(historyfolder(backupfiles(*state)));
        EXPECT_TRUE(kept.status && kept.damaged.empty());
        EXPECT_FALSE(kept.entries.empty());
    }
    std::optional<RunRecord> placedrecord() const {
        return fileexists(backupsourcepath(*state))
                   ? parserecord(readfile(backupsourcepath(*state)))
                   : std::nullopt;
    }

    // The next command, as depthpost-cli or the window runs it: a new process that knows only
    // the files.
    void runnext(Next next) {
        const std::string league = leaguepath();
        if (next == Next::undo) {
            (void)UndoRun(undotargetofpath(league, backupfolder), reporter, IfNewer::refuse).run();
            return;
        }
        if (next == Next::restoreAgain) {
            UndoTarget target = undotargetofpath(league, backupfolder);
            target.run = 1;
            (void)UndoRun(target, reporter, IfNewer::keepAndRestore).run();
            return;
        }
        if (next == Next::applySame || next == Next::applyEmpty) {
            const Recovery recovery = recoverbeforeopen(league, backupfolder);
            if (!recovery.status || recovery.what == Recovered::changedSince) return;
            ProgramState fresh;
            ASSERT_TRUE(test::openedleague(league, fresh, backupfolder));
            fresh.inputFolder = next == Next::applySame ? inbox : emptyInbox;
            (void)applyupdatefiles(fresh, reporter);
            return;
        }
        Window window(*this);
        MainCommands& commands = window.commands;
        const RecordingView& view = window.view;
        if (commands.openleaguefile(league) != OpenOutcome::loaded) return;
        if (next == Next::windowUpdate) {
            commands.chooseinputfolder(
                FolderChoice{kFolderChosen, inbox.substr(0, inbox.size() - 1)});
            commands.updaterosters();
        } else if (view.commands.undo) {
            commands.undoupdate();
        }
    }

    // Cuts command off at every operation, runs next after it, and checks what is left.
    void sweep(bool cutUndo, Next next, const char* name) {
        SCOPED_TRACE(name);
        int points = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE("cut off before operation " + std::to_string(n));
            prepare(cutUndo);
            io::faults::armkill(n);
            if (cutUndo) {
                (void)undolastupdate(*state, reporter);
            } else {
                (void)applyupdatefiles(*state, reporter);
            }
            const bool reached = io::faults::count() >= n;
            io::faults::disarm();
            if (!reached) break;
            ++points;
            const std::optional<RunRecord> record = placedrecord();
            // A run that got as far as saying it was done is finished; the next run's backups
            // may replace its own.
            const std::string pendingPath = backupfiles(*state).pendingRecord;
            const std::optional<RunRecord> pending =
                fileexists(pendingPath) ? parserecord(readfile(pendingPath)) : std::nullopt;
            const bool runFinished =
                !cutUndo && gamefiles() == after &&
                ((pending && pending->stage == RunStage::done) ||
                 (!pending && backuppair() == before && record && record->stage == RunStage::done));
            const bool undoBegun = cutUndo && record && record->stage == RunStage::restoring;
            reporter.clear();
            runnext(next);
            const GameFiles now = gamefiles();
            ASSERT_TRUE(now == before || now == after) << "the league is a mix of two states: "
                                                       << ::testing::PrintToString(reporter.boxes);
            expectwholehistory();
            if (undoBegun) {
                // Finished by the next command, which then does its own work: a run with files
                // applies them again, over new backups of the league as it was before.
                const bool applies = next == Next::applySame || next == Next::windowUpdate;
                EXPECT_TRUE(now == before || (applies && backuppair() == before))
                    << "a cut-off undo was not finished: "
                    << ::testing::PrintToString(reporter.boxes);
            }
            if (!cutUndo && !runFinished) {
                EXPECT_TRUE(now == before || backuppair() == before)
                    << "the league before the cut-off run is lost";
            }
            // (An update run after an undo that never began replaces the backups, as every run
            // does.)
            if (cutUndo && !undoBegun && now == after &&
                (next == Next::undo || next == Next::windowUndo)) {
                EXPECT_TRUE(backuppair() == before) << "the league before the run is lost: "
                                                    << ::testing::PrintToString(reporter.boxes);
            }
            if (::testing::Test::HasFatalFailure()) return;
        }
        std::printf("  %-52s %3d points\n", name, points);
        EXPECT_GT(points, 20);
    }

    std::string inbox;
    std::string secondInbox;
    std::string emptyInbox;
    GameFiles before;
    GameFiles after;
    std::string doneRecord;
    std::string oldEntry;  // the history entry of the run SetUp makes
};

// The commands a commissioner would plausibly run after a cut-off one.
constexpr std::pair<Next, const char*> kNexts[] = {
    {Next::undo, "then undo"},
    {Next::applySame, "then the same run again"},
    {Next::applyEmpty, "then a run with no files"},
    {Next::windowUpdate, "then the window's open and F12"},
    {Next::windowUndo, "then the window's open and Undo"},
};

TEST_F(CutOff, AnUpdateRunCutOffAnywhereThenTheNextCommandLeavesAWholeLeague) {
    for (const auto& [next, name] : kNexts) {
        sweep(false, next, (std::string("run cut off, ") + name).c_str());
    }
}

TEST_F(CutOff, AnUndoCutOffAnywhereThenTheNextCommandLeavesAWholeLeague) {
    for (const auto& [next, name] : kNexts) {
        sweep(true, next, (std::string("undo cut off, ") + name).c_str());
    }
}

TEST_F(CutOff, ARestoreFromTheHistoryCutOffAnywhereThenTheNextCommandLeavesAWholeLeague) {
    constexpr std::pair<Next, const char*> kAfterRestore[] = {
        {Next::undo, "then undo"},
        {Next::restoreAgain, "then the same restore again"},
        {Next::applyEmpty, "then a run with no files"},
        {Next::windowUndo, "then the window's open and Undo"},
    };
    for (const auto& [next, name] : kAfterRestore) {
        sweeprestore(next, (std::string("restore of run 1 cut off, ") + name).c_str());
    }
}

// The game left the league file empty after an update run: the window cannot open it, but its
// backups are there, so it says so and offers Undo, which asks (the files are not the run's) and,
// confirmed, puts the league back and keeps the empty file.
TEST_F(CutOff, TheWindowUndoesALeagueFileItCannotOpen) {
    prepare(true);
    writefile(leaguepath(), "");
    const std::string league = leaguepath();
    Window window(*this);
    MainCommands& commands = window.commands;
    RecordingView& view = window.view;
    EXPECT_NE(commands.openleaguefile(league), OpenOutcome::loaded);
    ASSERT_TRUE(view.commands.undo) << ::testing::PrintToString(reporter.boxes);
    EXPECT_NE(reporter.boxes.back().find("Undo Last Update puts them back"), std::string::npos)
        << reporter.boxes.back();
    commands.undoupdate();
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(readfile(league), "") << "undone without asking";
    view.yes = true;
    commands.undoupdate();
    EXPECT_TRUE(gamefiles() == before) << ::testing::PrintToString(reporter.boxes);
    EXPECT_EQ(readfile(state->leagueBackupPath + ".replaced.1"), "");
    EXPECT_FALSE(view.commands.undo);
}

}  // namespace
}  // namespace dp
